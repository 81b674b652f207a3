// The input path. Whatever fails here is simply dropped.
#include "netherd/Input.h"

#include "lib/net/Checksum.h"
#include "lib/net/DeferredCall.h"
#include "netherd/Icmp.h"
#include "netherd/IpSec.h"
#include "netherd/Options.h"
#include "netherd/Service.h"

namespace {

void ReturnFrameToMnp(void* RecycleEvent) { gBS->SignalEvent(static_cast<EFI_EVENT>(RecycleEvent)); }

Result<PacketRef> WrapFrame(const EFI_MANAGED_NETWORK_RECEIVE_DATA& Frame) {
  const DataBlock Whole[] = {{Frame.DataLength, Frame.PacketData}};
  Result<PacketRef> Packet = WrapFragments(Whole, 0, 0, ReturnFrameToMnp, Frame.RecycleEvent);
  if (!Packet)
    ReturnFrameToMnp(Frame.RecycleEvent);
  return Packet;
}

// Leaves the payload as the packet's data, without the link's padding.
EFI_STATUS StripHeader(PacketBuffer& Packet) {
  const ByteSpan Front = LocatePacketByte(Packet, 0);
  const Ip4Header Ip = TRY(ReadAt<Ip4Header>(Front));
  const ByteSpan Header = TRY(Slice(Front, 0, Ip.Length()));
  if (Ip.Version() != Ip4Header::kVersion || Header.size() < sizeof(Ip) || Header.size() > Ip.TotalLength ||
      Ip.TotalLength > Packet.TotalSize)
    return EFI_INVALID_PARAMETER;
  // Senders that leave the sum to their hardware can deliver a zero, so that passes unchecked.
  if (Ip.Checksum != 0 && ChecksumBlock(Header) != kChecksumValid)
    return EFI_INVALID_PARAMETER;

  Packet.Ip = reinterpret_cast<Ip4Header*>(Header.data());
  TrimPacket(Packet, Packet.TotalSize - Ip.TotalLength, PacketEnd::Tail);
  TrimPacket(Packet, Header.size(), PacketEnd::Head);
  return EFI_SUCCESS;
}

// A host discards, and answers with nothing, a datagram whose source names no single host (RFC 1122 3.2.1.3 and
// 3.2.2): a broadcast, limited or directed, a group, loopback, class E, or 0.0.0.0, which only a host that is still
// learning its address sends, to DHCP servers; they answer from addresses of their own. Otherwise one forged request
// would have this host answer a whole segment. IGMP is the exception: a switch or bridge without an address that
// queries in place of a missing router does so from 0.0.0.0, and the reports that it draws go to the groups, not to it.
bool IsFromAHost(Ip4ServiceContext& Service, const Ip4Header& Ip) {
  const UINT32 Source = Ip.Source;
  if (Source == 0)
    return Ip.Protocol == kIpProtocolIgmp;
  if (IsClassDOrE(Source) || IsLoopback(Source))
    return false;
  for (const LinkInterface& Interface : Service.Interfaces()) {
    if (Interface.Configured && Interface.IsSubnetBroadcast(Source))
      return false;
  }
  return true;
}

CastType ClassifyDatagram(Ip4ServiceContext& Service, const Ip4Header& Ip) {
  bool IsFromNeighbour = false;
  for (const LinkInterface& Interface : Service.Interfaces()) {
    if (!Interface.Configured)
      continue;
    if (const CastType Type = Interface.ClassifyDestination(Ip.Destination); Type != CastType::NotForUs)
      return Type;
    IsFromNeighbour |= Interface.SubnetHolds(Ip.Source);
  }
  if (Ip.Destination == kIp4Broadcast && IsFromNeighbour)
    return CastType::LocalBroadcast;
  if (Service.Igmp.LookupIgmpGroup(Ip.Destination) != nullptr)
    return CastType::Multicast;
  return Service.IsPromiscuous() ? CastType::Promiscuous : CastType::NotForUs;
}

Result<PacketRef> CheckAndReassembleDatagram(Ip4ServiceContext& Service, PacketRef Packet) {
  TRY(StripHeader(*Packet));
  const Ip4Header& Ip = *Packet->Ip;
  if (!IsFromAHost(Service, Ip))
    return Failure(EFI_INVALID_PARAMETER);
  const FragmentSpan& Span = SpanOf(*Packet) = {.Cast = ClassifyDatagram(Service, Ip),
                                                .Start = Ip.FragmentOffset(),
                                                .End = Ip.FragmentOffset() + Packet->TotalSize,
                                                .Status = EFI_SUCCESS};
  // However short the whole datagram's header, its data ends within the largest datagram (RFC 791).
  if (Span.Cast == CastType::NotForUs || Span.End > kMaxDatagramSize - sizeof(Ip4Header) ||
      !CheckIpOptions(OptionsOf(*Packet), OptionUse::Received))
    return Failure(EFI_INVALID_PARAMETER);
  if (!Ip.IsFragment())
    return Packet;

  const bool HasMore = (Ip.Fragment & Ip4Header::kMoreFragments) != 0;
  if ((Ip.Fragment & Ip4Header::kDontFragment) != 0 || (HasMore && Packet->TotalSize % Ip4Header::kOffsetUnit != 0))
    return Failure(EFI_INVALID_PARAMETER);
  return Service.Assemble.Reassemble(std::move(Packet));
}

EFI_STATUS ProcessInboundFrame(Ip4ServiceContext& Service, const EFI_MANAGED_NETWORK_RECEIVE_DATA& Frame) {
  PacketRef Packet = TRY(WrapFrame(Frame));
  if (Service.State == ServiceState::Destroying)
    return EFI_ABORTED;
  Packet = TRY(CheckAndReassembleDatagram(Service, std::move(Packet)));

  Ip4Header& Outer = *Packet->Ip;
  ConstByteSpan Options = OptionsOf(*Packet);
  TRY(RunIpSecProcessing(Service, Outer, Packet, Options, EfiIPsecInBound));
  if (PlatMemIsZero(BytesOf(Outer)))
    Packet = TRY(CheckAndReassembleDatagram(Service, std::move(Packet)));

  switch (Packet->Ip->Protocol) {
    case kIpProtocolIcmp: return HandleIcmp(Service, std::move(Packet));
    case kIpProtocolIgmp: return Service.Igmp.HandleIgmp(*Packet);
    default: return Service.DeliverToChildren(std::move(Packet));
  }
}

}  // namespace

EFI_STATUS FrameReceiver::ArmFrameReceive() {
  if (mIsArmed)
    return EFI_SUCCESS;
  if (!mOnReceived)
    mOnReceived = TRY(CreateDeferredEvent<&FrameReceiver::HandleReceivedFrame>(this));
  mToken = {.Event = mOnReceived.Get(), .Status = EFI_NOT_READY};
  mIsArmed = true;
  const EFI_STATUS Status = mService.Mnp->Receive(mService.Mnp.Get(), &mToken);
  if (EFI_ERROR(Status))
    mIsArmed = false;
  return Status;
}

void FrameReceiver::StopFrameReceive() {
  if (mIsArmed)
    mService.Mnp->Cancel(mService.Mnp.Get(), &mToken);
}

// The deferred calls that a delivery causes are queued ahead of the next frame's, so receivers keep pace.
void FrameReceiver::HandleReceivedFrame() {
  if (!EFI_ERROR(mToken.Status) && mToken.Packet.RxData != nullptr)
    ProcessInboundFrame(mService, *mToken.Packet.RxData);
  mIsArmed = false;
  if (mToken.Status != EFI_ABORTED && mService.State != ServiceState::Destroying)
    ArmFrameReceive();
}
