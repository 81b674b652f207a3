// A service's own way onto the managed network: frames of one type, and a clock for its retransmissions.
#pragma once

#include "lib/base/Event.h"
#include "lib/net/Driver.h"
#include "lib/net/Headers.h"
#include "uefi/protocol/ManagedNetwork.h"

// Frames and ticks come as deferred calls, so they also reach a caller who polls at TPL_CALLBACK.
class LinkPort : Pinned {
 public:
  using Lower = EFI_MANAGED_NETWORK_PROTOCOL;
  static constexpr UINT64 kTick = Milliseconds(100);

  EFI_STATUS Open(EFI_HANDLE Controller, EFI_HANDLE Driver);
  // Lets the deferred calls run out, after which the port can be destroyed.
  void Close();
  EFI_HANDLE LowerHandle() const { return mMnp.Handle(); }

  // Frames come, and can be sent, only while the port listens.
  EFI_STATUS Listen(bool Wanted);
  void RunClock(bool Wanted);

  EFI_STATUS Send(const EthernetAddress& Destination, ConstByteSpan Payload);
  void Poll() { mMnp->Poll(mMnp.Get()); }
  bool HasMedia() const { return ReadMode().MediaPresent; }
  const EthernetAddress& Address() const { return mAddress; }

 protected:
  explicit LinkPort(UINT16 EtherType) : mEtherType(EtherType) {}
  ~LinkPort() = default;

  virtual EFI_STATUS OnFrame(ConstByteSpan Payload) = 0;
  virtual void OnTick() = 0;

 private:
  EFI_SIMPLE_NETWORK_MODE ReadMode() const;
  EFI_STATUS ArmReceive();
  void OnReceived();

  const UINT16 mEtherType;
  EthernetAddress mAddress{};
  bool mListening = false;
  bool mArmed = false;
  bool mTicking = false;
  Event mReceived;
  Event mSent;
  Event mClock;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN mReceive{};
  ChildProtocol<Lower> mMnp;
};
