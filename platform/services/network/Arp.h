// ARP for IPv4 over Ethernet (RFC 826): each child answers for one address, and all share the interface's cache.
#pragma once

#include <optional>

#include "lib/net/ServiceBinding.h"
#include "platform/services/network/LinkPort.h"
#include "uefi/protocol/Arp.h"

class ArpService;

class ArpChild : public ServiceChild<EFI_ARP_PROTOCOL> {
 public:
  explicit ArpChild(ArpService& Service);

  EFI_STATUS TearDown() { return Configure(nullptr); }

  bool Owns(UINT32 Address) const { return mStation == Address; }
  bool IsResolving() const { return !mQuestions.empty(); }
  // Ends the resolution of an address, if there is one. A failure is told by a hardware address of zero.
  bool Resolve(UINT32 Address, const EthernetAddress& Hardware);
  void Tick();

 private:
  struct Question {
    UINT32 Address;
    UINT32 RetriesLeft;
    UINT32 TicksLeft;
  };
  struct Waiter {
    UINT32 Address;
    EFI_EVENT Event;
    void* Hardware;
  };

  EFI_STATUS Configure(const EFI_ARP_CONFIG_DATA* Config);
  EFI_STATUS Request(const void* Target, EFI_EVENT Resolved, void* Hardware);
  EFI_STATUS Cancel(const void* Target, EFI_EVENT Resolved);

  EFI_STATUS Ask(UINT32 Address);

  ArpService& mService;
  std::optional<UINT32> mStation;
  UINT32 mEntrySeconds = 0;
  UINT32 mRetries = 0;
  UINT32 mRetryTicks = 0;
  Vector<Question> mQuestions;
  Vector<Waiter> mWaiters;
};

class ArpService : public LinkPort, public ServiceBinding<ArpService, ArpChild> {
 public:
  ArpService() : LinkPort(kEtherTypeArp) {}

  // nullptr unless the address was heard of within that many seconds.
  const EthernetAddress* LookUp(UINT32 Address, UINT32 MaxAgeSeconds) const;
  EFI_STATUS SendRequest(UINT32 Sender, UINT32 Target);

 private:
  struct Neighbour {
    UINT32 Address;
    EthernetAddress Hardware;
    UINT64 HeardAt;
  };

  EFI_STATUS OnFrame(ConstByteSpan Payload) override;
  void OnTick() override;

  EFI_STATUS Learn(UINT32 Address, const EthernetAddress& Hardware, bool IsWanted);

  Vector<Neighbour> mCache;  // The one heard from longest ago comes first.
};
