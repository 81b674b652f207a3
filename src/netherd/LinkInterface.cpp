// Frames on their way out: waiting for ARP, with the managed network, and given up.
#include "netherd/LinkInterface.h"

#include "lib/base/Debug.h"
#include "lib/base/SparePool.h"
#include "lib/net/DeferredCall.h"

struct LinkTxRequest : Pinned {
  explicit LinkTxRequest(UINTN Ranges) : Ranges(Ranges) {}
  static Result<Owned<LinkTxRequest>> Create(PacketRef Packet, const EFI_MAC_ADDRESS& Source, FrameContext Context);

  bool MatchFrameToPacket(const void* Datagram) const { return Datagram == nullptr || Datagram == Context.Datagram; }
  void Report(EFI_STATUS Status) const {
    if (Context.Outcome != nullptr && !EFI_ERROR(*Context.Outcome))
      *Context.Outcome = Status;
  }
  void CompleteSentFrame();

  LIST_ENTRY Link{};
  const UINTN Ranges;  // Room in the fragment table.
  PacketRef Packet;
  FrameContext Context{};
  EFI_MAC_ADDRESS DstMac{};
  EFI_MAC_ADDRESS SrcMac{};
  Event OnSent;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN Token{};
  EFI_MANAGED_NETWORK_TRANSMIT_DATA Data{};  // Last, since its fragment table goes on behind the record.
};

namespace {

// A stream sends a frame for every second that comes, so a few records, with their events, serve all of them. They
// come back at TPL_CALLBACK and are taken at that level or above, so TPL_NOTIFY is the lock of the list.
constexpr UINTN kMostSpareFrames = 8;

constinit SparePool<LinkTxRequest, kMostSpareFrames> mSpareFrames;

Result<Owned<LinkTxRequest>> TakeFrameRecord(UINTN Ranges) {
  if (Owned<LinkTxRequest> Spare =
          mSpareFrames.Take([&](const LinkTxRequest& Frame) { return Frame.Ranges >= Ranges; }))
    return Spare;
  void* const Memory = PlatPoolAlloc(sizeof(LinkTxRequest) + Ranges * sizeof(DataBlock));
  if (Memory == nullptr)
    return Failure(EFI_OUT_OF_RESOURCES);
  Owned<LinkTxRequest> Frame(new (Memory) LinkTxRequest(Ranges));
  Frame->OnSent = TRY(CreateDeferredEvent<&LinkTxRequest::CompleteSentFrame>(Frame.Get()));
  return Frame;
}

}  // namespace

void LinkTxRequest::CompleteSentFrame() {
  Owned<LinkTxRequest> Self(this);
  PlatListRemove(Link);
  Report(Token.Status);
  Packet = {};
  mSpareFrames.GiveBack(std::move(Self));
}

void OpenSentFrames() { mSpareFrames.Open(); }
void CloseSentFrames() { mSpareFrames.Close(); }
void ReclaimSentFrames() { mSpareFrames.Clear(); }

Result<Owned<LinkTxRequest>> LinkTxRequest::Create(PacketRef Packet, const EFI_MAC_ADDRESS& Source,
                                                   FrameContext Context) {
  const UINTN Ranges = Packet->BlockOp.size();
  Owned<LinkTxRequest> Frame = TRY(TakeFrameRecord(Ranges));
  Frame->Link = {};
  Frame->Context = Context;
  Frame->DstMac = {};
  Frame->SrcMac = Source;
  Frame->Token = {.Event = Frame->OnSent.Get(), .Status = EFI_NOT_READY, .Packet = {.TxData = &Frame->Data}};
  Frame->Data = {.DestinationAddress = &Frame->DstMac,
                 .SourceAddress = &Frame->SrcMac,
                 .ProtocolType = kEtherTypeIp4,
                 .DataLength = Packet->TotalSize};
  Frame->Data.FragmentCount = TRY(ExportFragments(*Packet, {+Frame->Data.FragmentTable, Ranges}));
  Frame->Packet = std::move(Packet);
  return Frame;
}

// The frames for one next hop whose hardware address has been asked for.
struct ArpWaitQueue : Pinned {
  ArpWaitQueue(LinkInterface& Interface, UINT32 NextHop) : Interface(Interface), Ip(ToIpv4Address(NextHop)) {}

  // ARP leaves the address zero when it gives up.
  void SendArpQueuedFrames() {
    const Owned<ArpWaitQueue> Self(this);
    PlatListRemove(Link);
    while (LinkTxRequest* const Frame = Frames.First()) {
      Frame->DstMac = Mac;
      if (PlatMemIsZero(BytesOf(Mac)))
        Frames.Remove(*Frame)->Report(EFI_NO_MAPPING);
      else
        Interface.Send(Frames.Remove(*Frame));
    }
  }

  LIST_ENTRY Link{};
  List<LinkTxRequest> Frames;
  LinkInterface& Interface;
  Event OnResolved;
  const EFI_IPv4_ADDRESS Ip;
  EFI_MAC_ADDRESS Mac{};
};

Result<EFI_MAC_ADDRESS> MapGroupToMac(EFI_MANAGED_NETWORK_PROTOCOL* Mnp, UINT32 Group) {
  const EFI_IP_ADDRESS Address{.v4 = ToIpv4Address(Group)};
  EFI_MAC_ADDRESS Mac{};
  TRY(Mnp->McastIpToMac(Mnp, FALSE, &Address, &Mac));
  return Mac;
}

LinkInterface::LinkInterface(EFI_MANAGED_NETWORK_PROTOCOL* Mnp, const EFI_SIMPLE_NETWORK_MODE& Mode,
                             EFI_HANDLE Controller, EFI_HANDLE Image)
    : mMnp(Mnp),
      mController(Controller),
      mImage(Image),
      mMac(Mode.CurrentAddress),
      mBroadcastMac(Mode.BroadcastAddress) {
  PlatListInit(Link);
  PlatListInit(mArpQues);
  PlatListInit(mSentFrames);
}

LinkInterface::~LinkInterface() {
  PlatListRemove(Link);
  AbortInterfaceFrames(EFI_ABORTED, nullptr);
}

EFI_STATUS LinkInterface::BindInterfaceAddress(UINT32 Address, UINT32 Mask) {
  ChildProtocol<EFI_ARP_PROTOCOL> Arp;
  if (Address != 0) {
    Arp = TRY(ChildProtocol<EFI_ARP_PROTOCOL>::Create(mController, mImage));
    const EFI_IPv4_ADDRESS Station = ToIpv4Address(Address);
    const EFI_ARP_CONFIG_DATA Config{
        .SwAddressType = kEtherTypeIp4, .SwAddressLength = sizeof(Station), .StationAddress = &Station};
    TRY(Arp->Configure(Arp.Get(), &Config));
  }
  mArp = std::move(Arp);
  Ip = Address;
  SubnetMask = Mask;
  Configured = true;
  return EFI_SUCCESS;
}

CastType LinkInterface::ClassifyDestination(UINT32 Address) const {
  if (Address == Ip)
    return CastType::LocalHost;
  return Address == (Ip | ~SubnetMask) ? CastType::SubnetBroadcast : CastType::NotForUs;
}

EFI_STATUS LinkInterface::TransmitLinkFrame(PacketRef Packet, UINT32 NextHop, FrameContext Context) {
  ASSERT(Configured);
  Owned<LinkTxRequest> Frame = TRY(LinkTxRequest::Create(std::move(Packet), mMac, Context));
  if (NextHop == kIp4Broadcast) {
    Frame->DstMac = mBroadcastMac;
  } else if (IsMulticast(NextHop)) {
    Frame->DstMac = TRY(MapGroupToMac(mMnp, NextHop));
  } else if (!mArp) {
    return EFI_NO_MAPPING;
  } else {
    const EFI_IPv4_ADDRESS Target = ToIpv4Address(NextHop);
    const EFI_STATUS Status = mArp->Request(mArp.Get(), &Target, nullptr, &Frame->DstMac);
    if (Status == EFI_NOT_READY)
      return AwaitAddress(std::move(Frame), NextHop);
    TRY(Status);
  }
  return Send(std::move(Frame));
}

EFI_STATUS LinkInterface::AwaitAddress(Owned<LinkTxRequest> Frame, UINT32 NextHop) {
  for (ArpWaitQueue& Queue : ListOf<ArpWaitQueue>(mArpQues)) {
    if (ToHostOrder(Queue.Ip) == NextHop) {
      Queue.Frames.Append(std::move(Frame));
      return EFI_SUCCESS;
    }
  }
  Owned<ArpWaitQueue> Queue = TRY(Make<ArpWaitQueue>(*this, NextHop));
  Queue->OnResolved = TRY(CreateDeferredEvent<&ArpWaitQueue::SendArpQueuedFrames>(Queue.Get()));
  const EFI_STATUS Status = mArp->Request(mArp.Get(), &Queue->Ip, Queue->OnResolved.Get(), &Queue->Mac);
  if (Status != EFI_NOT_READY)
    TRY(Status);
  Queue->Frames.Append(std::move(Frame));
  PlatListInsertHead(mArpQues, Queue.Release()->Link);
  return EFI_SUCCESS;
}

EFI_STATUS LinkInterface::Send(Owned<LinkTxRequest> Frame) {
  LinkTxRequest& Sent = *Frame.Release();
  PlatListInsertTail(mSentFrames, Sent.Link);
  const EFI_STATUS Status = mMnp->Transmit(mMnp, &Sent.Token);
  if (EFI_ERROR(Status)) {
    Sent.Token.Status = Status;
    Sent.CompleteSentFrame();
  }
  return Status;
}

void LinkInterface::AbortInterfaceFrames(EFI_STATUS Status, const void* Datagram) {
  AbortWaitingFrames(Status, Datagram);

  // Cancel may run deferred calls, which take frames off whatever list they are on.
  LIST_ENTRY Doomed;
  PlatListInit(Doomed);
  for (LinkTxRequest& Frame : ListOf<LinkTxRequest>(mSentFrames)) {
    if (Frame.MatchFrameToPacket(Datagram)) {
      PlatListRemove(Frame.Link);
      PlatListInsertTail(Doomed, Frame.Link);
    }
  }
  while (!IsListEmpty(Doomed)) {
    LinkTxRequest& Frame = ContainerOf<LinkTxRequest>(*Doomed.ForwardLink);
    PlatListRemove(Frame.Link);
    mMnp->Cancel(mMnp, &Frame.Token);
  }
}

void LinkInterface::AbortWaitingFrames(EFI_STATUS Status, const void* Datagram) {
  for (ArpWaitQueue& Queue : ListOf<ArpWaitQueue>(mArpQues)) {
    for (LinkTxRequest& Frame : Queue.Frames) {
      if (Frame.MatchFrameToPacket(Datagram))
        Queue.Frames.Remove(Frame)->Report(Status);
    }
    if (Queue.Frames.empty()) {
      PlatListRemove(Queue.Link);
      mArp->Cancel(mArp.Get(), &Queue.Ip, Queue.OnResolved.Get());
    }
  }
}
