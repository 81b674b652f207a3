// The managed network protocol: an interface's service binding, and the children through which it is used.
//
// Transmit has sent the frame and signalled the token when it returns. Only Poll runs deferred calls.
#pragma once

#include <optional>

#include "lib/base/DevicePath.h"
#include "lib/base/SparePool.h"
#include "lib/net/Headers.h"
#include "lib/net/KeyValueMap.h"
#include "lib/net/ServiceBinding.h"
#include "uefi/protocol/ManagedNetwork.h"

class Adapter;
class ManagedInterface;

class ManagedChild : public ServiceChild<EFI_MANAGED_NETWORK_PROTOCOL> {
 public:
  explicit ManagedChild(ManagedInterface& Interface);

  EFI_STATUS TearDown() { return Configure(nullptr); }

  // Frames handed out come back to be used again while an adapter is open; the last adapter to close takes them back.
  static void OpenFrames() { mSpareFrames.Open(); }
  static void CloseFrames() { mSpareFrames.Close(); }

  UINT32 WantedFilters() const;
  // Takes a copy of the frame if it is one that the child has asked for.
  EFI_STATUS Offer(const EthernetHeader& Header, ConstByteSpan Payload);

 private:
  using Token = EFI_MANAGED_NETWORK_COMPLETION_TOKEN;

  // The payload follows. Once handed out, it belongs to nobody until its recycle event frees it.
  struct ReceivedFrame {
    LIST_ENTRY Link;
    Event Recycle;
    EFI_MANAGED_NETWORK_RECEIVE_DATA Data;
    UINT32 Capacity;  // Of the payload.
    UINT32 IsLent;    // A receiver that signals twice finds the frame put away already.
    UINT16 Padding;   // Aligns the payload.
    EthernetHeader Header;
  };

  static Result<Owned<ReceivedFrame>> TakeFrame(UINTN PayloadSize);
  static void OnFrameRecycled(EFI_EVENT Event, void* Frame);

  EFI_STATUS GetModeData(EFI_MANAGED_NETWORK_CONFIG_DATA* Config, EFI_SIMPLE_NETWORK_MODE* Mode);
  EFI_STATUS Configure(const EFI_MANAGED_NETWORK_CONFIG_DATA* Config);
  EFI_STATUS McastIpToMac(BOOLEAN IsIpv6, const EFI_IP_ADDRESS* Ip, EFI_MAC_ADDRESS* Mac);
  EFI_STATUS Groups(BOOLEAN Join, const EFI_MAC_ADDRESS* Mac);
  EFI_STATUS Transmit(Token* Request);
  EFI_STATUS Receive(Token* Request);
  EFI_STATUS Cancel(Token* Request);
  EFI_STATUS Poll();

  bool IsAddressee(const EthernetAddress& Destination) const;
  EFI_STATUS CompleteReceives();

  Adapter& mAdapter;
  const UINT16 mVlanId;
  std::optional<EFI_MANAGED_NETWORK_CONFIG_DATA> mConfig;
  Vector<EthernetAddress> mGroups;
  KeyValueMap<Token*> mReceives;
  List<ReceivedFrame> mFrames;

  // Enough for a burst that its receivers pass on at once.
  static constexpr UINTN kMostSpareFrames = 16;
  static constinit SparePool<ReceivedFrame, kMostSpareFrames> mSpareFrames;
};

// The untagged interface lies on the adapter's own handle, and a VLAN on a child of it.
class ManagedInterface : public ServiceBinding<ManagedInterface, ManagedChild> {
 public:
  ManagedInterface(Adapter& Owner, UINT16 VlanId) : Owner(Owner), VlanId(VlanId) {}

  EFI_STATUS Open();
  EFI_STATUS Close();

  LIST_ENTRY Link{};
  Adapter& Owner;
  const UINT16 VlanId;

 private:
  DevicePath mPath;
  InstalledProtocol mInstalledPath;
  OpenedProtocol<EFI_SIMPLE_NETWORK_PROTOCOL> mTieToAdapter;
  InstalledProtocol mInstalled;
};
