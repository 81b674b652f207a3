// The output path.
#include "netherd/Output.h"

#include "lib/net/Checksum.h"
#include "lib/net/Random.h"
#include "netherd/IpSec.h"
#include "netherd/Options.h"
#include "netherd/Service.h"

namespace {

UINT16 mNextIdentification;

LinkInterface* ChooseOwnInterface(const Ip4ServiceContext& Service, const Ip4Header& Head) {
  if (LinkInterface* const Near = Service.LocateSubnetInterface(Head.Destination); Near != nullptr && Near->Ip != 0)
    return Near;
  if (LinkInterface* const Named = Service.LocateAddressInterface(Head.Source); Named != nullptr && Named->Ip != 0)
    return Named;
  LinkInterface* Chosen = nullptr;
  for (LinkInterface& Interface : Service.Interfaces()) {
    if (Interface.Configured && (Chosen == nullptr || Chosen->Ip == 0))
      Chosen = &Interface;
  }
  return Chosen;
}

Result<UINT32> ChooseNextHop(const Ip4ServiceContext& Service, const Ip4ChildContext* Child,
                             const LinkInterface& Interface, const OutboundDatagram& Datagram) {
  const UINT32 Destination = Datagram.Head.Destination;
  if (Destination == kIp4Broadcast || Interface.IsSubnetBroadcast(Destination))
    return kIp4Broadcast;
  if (IsMulticast(Destination))
    return Destination;
  if (Datagram.Gateway != 0)
    return Datagram.Gateway;
  if (Child != nullptr) {
    const Result<UINT32> NextHop = Child->RouteTable->ResolveNextHop(Destination, Datagram.Head.Source);
    if (StatusOf(NextHop) != EFI_NOT_FOUND)
      return NextHop;
  }
  return Service.DefaultRouteTable->ResolveNextHop(Destination, Datagram.Head.Source);
}

EFI_STATUS SendPiece(LinkInterface& Interface, UINT32 NextHop, const OutboundDatagram& Datagram, PacketRef Piece) {
  TRY(BuildIpv4Header(*Piece, Datagram.Head, Datagram.Options));
  return Interface.TransmitLinkFrame(std::move(Piece), NextHop, Datagram.Context);
}

// The last piece goes first, which tells the receiver the size at once; the packet itself ends as the first piece.
EFI_STATUS SendInPieces(LinkInterface& Interface, UINT32 NextHop, OutboundDatagram& Datagram, UINT32 PieceSize) {
  PacketBuffer& Rest = *Datagram.Packet;
  UINT16 Flags = 0;
  while (Rest.TotalSize > PieceSize) {
    const UINT32 Offset = (Rest.TotalSize - 1) / PieceSize * PieceSize;
    const UINT32 Length = Rest.TotalSize - Offset;
    Datagram.Head.Fragment = Flags | Offset / Ip4Header::kOffsetUnit;
    TRY(SendPiece(Interface, NextHop, Datagram,
                  TRY(ExtractPacketFragment(Rest, Offset, Length, Ip4Header::kMaxLength))));
    TrimPacket(Rest, Length, PacketEnd::Tail);
    Flags = Ip4Header::kMoreFragments;
  }
  Datagram.Head.Fragment = Flags;
  return SendPiece(Interface, NextHop, Datagram, Datagram.Packet);
}

}  // namespace

void SeedIdentification() { mNextIdentification = NextRandom(SeedFromClock()); }

EFI_STATUS SendDatagram(Ip4ServiceContext& Service, const Ip4ChildContext* Child, OutboundDatagram Datagram) {
  Ip4Header& Head = Datagram.Head;
  LinkInterface* const Interface = Child != nullptr ? Child->Interface.Get() : ChooseOwnInterface(Service, Head);
  if (Interface == nullptr)
    return EFI_NO_MAPPING;
  if (Child == nullptr) {
    Datagram.Context = {.Datagram = Datagram.Packet.Get()};
    if (Head.Source == 0)
      Head.Source = Interface->Ip;
  }

  const bool IsRaw = Child != nullptr && Child->IsRaw();
  if (!IsRaw) {
    Head.VersionAndLength = Ip4Header::VersionAndLengthFor(sizeof(Head) + PaddedLength(Datagram.Options.size()));
    Head.Identification = mNextIdentification++;
  }
  TRY(RunIpSecProcessing(Service, Head, Datagram.Packet, Datagram.Options, EfiIPsecOutBound));
  // The total length field holds no more, whatever IPsec has added (RFC 791).
  if (sizeof(Head) + PaddedLength(Datagram.Options.size()) + Datagram.Packet->TotalSize > kMaxDatagramSize)
    return EFI_BAD_BUFFER_SIZE;
  const UINT32 NextHop = TRY(ChooseNextHop(Service, Child, *Interface, Datagram));

  const UINT32 Room = Service.MaxPacketSize - PaddedLength(Datagram.Options.size());
  if (Datagram.Packet->TotalSize <= Room)
    return SendPiece(*Interface, NextHop, Datagram, Datagram.Packet);
  if (IsRaw)
    return EFI_BAD_BUFFER_SIZE;
  const EFI_STATUS Status = SendInPieces(*Interface, NextHop, Datagram, Room - Room % Ip4Header::kOffsetUnit);
  if (EFI_ERROR(Status))
    Interface->AbortInterfaceFrames(Status, Datagram.Context.Datagram);
  return Status;
}

EFI_STATUS BuildIpv4Header(PacketBuffer& Packet, const Ip4Header& Head, ConstByteSpan Options) {
  const FragmentOptions Selected = SelectFragmentOptions(Options, Head.FragmentOffset() == 0);
  const ByteSpan Bytes = TRY(ReservePacketSpace(Packet, sizeof(Head) + Selected.Length, PacketEnd::Head));
  Ip4Header& Ip = *reinterpret_cast<Ip4Header*>(Bytes.data()) = Head;
  PlatMemCopy(&Ip + 1, Selected.Bytes, Selected.Length);
  Ip.VersionAndLength = Ip4Header::VersionAndLengthFor(Bytes.size());
  Ip.TotalLength = Packet.TotalSize;
  Ip.Checksum = 0;
  Ip.Checksum = ~ChecksumBlock(Bytes);
  Packet.Ip = &Ip;
  return EFI_SUCCESS;
}
