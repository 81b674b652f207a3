// One IPv4 address on the link: it finds the hardware address of a next hop and hands frames to the managed network.
#pragma once

#include "lib/net/Driver.h"
#include "netherd/Datagram.h"
#include "uefi/protocol/Arp.h"
#include "uefi/protocol/ManagedNetwork.h"

// What the frames of one datagram have in common.
struct FrameContext {
  const void* Datagram;  // Only tells one datagram from another.
  EFI_STATUS* Outcome;   // Takes the first failure of any of them. It may be nullptr.
};

struct LinkTxRequest;
struct ArpWaitQueue;

Result<EFI_MAC_ADDRESS> MapGroupToMac(EFI_MANAGED_NETWORK_PROTOCOL* Mnp, UINT32 Group);

// Records of frames sent are kept for reuse while a service lasts; the last one to go takes them back, and so does the
// image's unload.
void OpenSentFrames();
void CloseSentFrames();
void ReclaimSentFrames();

// It is shared by the children that use the address and, if that is the default one, by the service.
class LinkInterface : Pinned {
 public:
  LinkInterface(EFI_MANAGED_NETWORK_PROTOCOL* Mnp, const EFI_SIMPLE_NETWORK_MODE& Mode, EFI_HANDLE Controller,
                EFI_HANDLE Image);
  ~LinkInterface();

  // Nothing changes after a failure. The address 0.0.0.0 needs no ARP, and cannot send to a single host.
  EFI_STATUS BindInterfaceAddress(UINT32 Address, UINT32 Mask);

  bool SubnetHolds(UINT32 Address) const { return ((Address ^ Ip) & SubnetMask) == 0; }
  CastType ClassifyDestination(UINT32 Address) const;
  bool IsSubnetBroadcast(UINT32 Address) const { return IsBroadcast(ClassifyDestination(Address)); }
  bool IsNeighbour(UINT32 Address) const { return SubnetHolds(Address) && !IsSubnetBroadcast(Address); }
  EFI_HANDLE ArpHandle() const { return mArp.Handle(); }

  // The packet is held until the frame has left or has been given up.
  EFI_STATUS TransmitLinkFrame(PacketRef Packet, UINT32 NextHop, FrameContext Context);

  // Of one datagram, or for nullptr of all. Those that the managed network has end in a deferred call.
  void AbortInterfaceFrames(EFI_STATUS Status, const void* Datagram);

  LIST_ENTRY Link;
  INTN RefCnt = 1;
  UINT32 Ip = 0;
  UINT32 SubnetMask = 0;
  bool Configured = false;

 private:
  friend ArpWaitQueue;

  EFI_STATUS AwaitAddress(Owned<LinkTxRequest> Frame, UINT32 NextHop);
  EFI_STATUS Send(Owned<LinkTxRequest> Frame);
  void AbortWaitingFrames(EFI_STATUS Status, const void* Datagram);

  EFI_MANAGED_NETWORK_PROTOCOL* const mMnp;
  const EFI_HANDLE mController;
  const EFI_HANDLE mImage;
  const EFI_MAC_ADDRESS mMac;
  const EFI_MAC_ADDRESS mBroadcastMac;
  ChildProtocol<EFI_ARP_PROTOCOL> mArp;

  // A deferred call cannot be taken back, so the records on these lists are freed by their completion alone. One that
  // is given up merely leaves its list, after which it has no more need of the interface.
  LIST_ENTRY mArpQues;
  LIST_ENTRY mSentFrames;
};
