// Writing and reading DHCP messages.
#include "platform/services/network/DhcpMessage.h"

#include "lib/base/Reader.h"
#include "lib/net/Address.h"
#include "lib/net/Checksum.h"

namespace {

constexpr UINT16 kServerPort = 67;
constexpr UINT16 kClientPort = 68;
constexpr UINT8 kTimeToLive = 64;

constexpr UINT8 kBootRequest = 1;
constexpr UINT8 kBootReply = 2;
constexpr UINT16 kBroadcastFlag = 0x8000;
constexpr UINT32 kMagicCookie = 0x6382'5363;
constexpr UINTN kMinMessageSize = 300;  // Relays may drop a shorter one (RFC 1542).

constexpr UINT8 kOverloadsFile = 1;
constexpr UINT8 kOverloadsServerName = 2;

constexpr UINTN kMessageOffset = offsetof(EFI_DHCP4_PACKET, Dhcp4);
constexpr UINTN kOptionsOffset = sizeof(EFI_DHCP4_HEADER) + sizeof(kMagicCookie);

struct Envelope {
  Ip4Header Ip;
  UdpHeader Udp;
};

ConstByteSpan MessageOf(const EFI_DHCP4_PACKET& Packet) {
  return {reinterpret_cast<const UINT8*>(&Packet) + kMessageOffset, Packet.Length};
}

ConstByteSpan ValueOfOption(const EFI_DHCP4_PACKET_OPTION& Option) { return BytesOfOption(Option).last(Option.Length); }

EFI_STATUS WalkOptions(ConstByteSpan Field, FunctionRef<void(const EFI_DHCP4_PACKET_OPTION&)> Visit) {
  for (Reader Options(Field); !Options.AtEnd();) {
    const UINT8* const Start = Options.Rest().data();
    const DhcpTag Tag = *Options.Read<DhcpTag>();
    if (Tag == DhcpTag::End)
      break;
    if (Tag == DhcpTag::Pad)
      continue;
    const Result<UINT8> Length = Options.Read<UINT8>();
    if (!Length || !Options.Take(*Length))
      return EFI_INVALID_PARAMETER;
    Visit(*reinterpret_cast<const EFI_DHCP4_PACKET_OPTION*>(Start));
  }
  return EFI_SUCCESS;
}

template <class T>
EFI_STATUS AppendOption(Buffer& Message, DhcpTag Tag, const T& Value) {
  const UINT8 Head[] = {static_cast<UINT8>(Tag), sizeof(T)};
  TRY(Message.AppendAll(Head));
  return Message.AppendAll(BytesOf(Value));
}

UINT16 UdpSum(const Ip4Header& Ip, ConstByteSpan Segment) {
  const Ip4PseudoHeader Pseudo{Ip.Source, Ip.Destination, kIpProtocolUdp, static_cast<UINT16>(Segment.size())};
  return OnesComplementAdd(ChecksumBlock(BytesOf(Pseudo)), ChecksumBlock(Segment));
}

Result<ConstByteSpan> OpenEnvelope(ConstByteSpan Datagram) {
  const Ip4Header Ip = TRY(ReadAt<Ip4Header>(Datagram));
  if (Ip.Version() != Ip4Header::kVersion || Ip.Length() < sizeof(Ip) || Ip.Protocol != kIpProtocolUdp ||
      Ip.IsFragment())
    return Failure(EFI_PROTOCOL_ERROR);
  Reader Parts(TRY(Slice(Datagram, 0, Ip.TotalLength)));
  const ConstByteSpan Header = TRY(Parts.Take(Ip.Length()));
  const UdpHeader Udp = TRY(ReadAt<UdpHeader>(Parts.Rest()));
  const ConstByteSpan Segment = TRY(Parts.Take(Udp.Length));
  if (Udp.SourcePort != kServerPort || Udp.DestinationPort != kClientPort || Segment.size() < sizeof(Udp) ||
      ChecksumBlock(Header) != kChecksumValid || (Udp.Checksum != 0 && UdpSum(Ip, Segment) != kChecksumValid))
    return Failure(EFI_PROTOCOL_ERROR);
  return Segment.subspan(sizeof(Udp));
}

}  // namespace

EFI_STATUS ForEachDhcpOption(const EFI_DHCP4_PACKET& Packet, FunctionRef<void(const EFI_DHCP4_PACKET_OPTION&)> Visit) {
  if (Packet.Length < kOptionsOffset || Packet.Size < kMessageOffset + Packet.Length ||
      std::byteswap(Packet.Dhcp4.Magik) != kMagicCookie)
    return EFI_INVALID_PARAMETER;
  UINT8 Overloaded = 0;
  TRY(WalkOptions(MessageOf(Packet).subspan(kOptionsOffset), [&](const EFI_DHCP4_PACKET_OPTION& Option) {
    if (DhcpTag{Option.OpCode} == DhcpTag::Overload && Option.Length == 1)
      Overloaded = Option.Data[0];
    Visit(Option);
  }));
  if (Overloaded & kOverloadsFile)
    TRY(WalkOptions(BytesOf(Packet.Dhcp4.Header.BootFileName), Visit));
  if (Overloaded & kOverloadsServerName)
    TRY(WalkOptions(BytesOf(Packet.Dhcp4.Header.ServerName), Visit));
  return EFI_SUCCESS;
}

Result<DhcpMessage> DhcpMessage::Compose(const Request& Wish) {
  // The reply is asked for as a broadcast, since nothing here answers ARP for the offered address yet.
  EFI_DHCP4_HEADER Header{.OpCode = kBootRequest,
                          .HwType = kHardwareEthernet,
                          .HwAddrLen = sizeof(Wish.Client),
                          .Xid = std::byteswap(Wish.Transaction),
                          .Seconds = std::byteswap(Wish.Seconds),
                          .Reserved = std::byteswap(kBroadcastFlag)};
  PlatMemCopy(Header.ClientHwAddr, &Wish.Client, sizeof(Wish.Client));
  const BigEndian<UINT32> Cookie = kMagicCookie;

  Buffer Message = TRY(Buffer::CopyOf(BytesOf(Header)));
  TRY(Message.AppendAll(BytesOf(Cookie)));
  TRY(AppendOption(Message, DhcpTag::MessageType, Wish.Type));
  if (Wish.Address != 0)
    TRY(AppendOption(Message, DhcpTag::RequestedAddress, ToIpv4Address(Wish.Address)));
  if (Wish.Server != 0)
    TRY(AppendOption(Message, DhcpTag::Server, ToIpv4Address(Wish.Server)));
  TRY(Message.AppendAll(Wish.Options));
  TRY(Message.Append(static_cast<UINT8>(DhcpTag::End)));
  TRY(Message.Resize(std::max(Message.size(), kMinMessageSize)));
  return FromBytes(Message);
}

Result<DhcpMessage> DhcpMessage::FromDatagram(ConstByteSpan Datagram) {
  DhcpMessage Reply = TRY(FromBytes(TRY(OpenEnvelope(Datagram))));
  if (Reply.Packet()->Dhcp4.Header.OpCode != kBootReply)
    return Failure(EFI_PROTOCOL_ERROR);
  return Reply;
}

Result<DhcpMessage> DhcpMessage::FromBytes(ConstByteSpan Message) {
  const UINT32 Sizes[] = {static_cast<UINT32>(kMessageOffset + Message.size()), static_cast<UINT32>(Message.size())};
  DhcpMessage New;
  TRY(New.mBytes.AppendAll(BytesOf(Sizes)));
  TRY(New.mBytes.AppendAll(Message));
  TRY(New.mBytes.Resize(std::max(New.mBytes.size(), sizeof(EFI_DHCP4_PACKET))));
  TRY(ForEachDhcpOption(*New.Packet(), [](const auto&) {}));
  return New;
}

Result<Buffer> DhcpMessage::ToDatagram() const {
  const ConstByteSpan Message = MessageOf(*Packet());
  Buffer Datagram = TRY(Buffer::OfSize(sizeof(Envelope)));
  TRY(Datagram.AppendAll(Message));
  auto& [Ip, Udp] = *reinterpret_cast<Envelope*>(Datagram.data());
  Ip = {.VersionAndLength = Ip4Header::VersionAndLengthFor(sizeof(Ip)),
        .TotalLength = static_cast<UINT16>(Datagram.size()),
        .TimeToLive = kTimeToLive,
        .Protocol = kIpProtocolUdp,
        .Destination = kIp4Broadcast};
  Ip.Checksum = ~ChecksumBlock(BytesOf(Ip));
  Udp = {kClientPort, kServerPort, static_cast<UINT16>(sizeof(Udp) + Message.size())};
  // Should it come to zero, it reads as no checksum, which is allowed.
  Udp.Checksum = ~UdpSum(Ip, ConstByteSpan(Datagram).subspan(sizeof(Ip)));
  return Datagram;
}

bool DhcpMessage::Answers(UINT32 Transaction, const EthernetAddress& Client) const {
  const EFI_DHCP4_HEADER& Header = Packet()->Dhcp4.Header;
  return std::byteswap(Header.Xid) == Transaction && PlatMemCompare(Header.ClientHwAddr, &Client, sizeof(Client)) == 0;
}

DhcpType DhcpMessage::Type() const { return ReadAt<DhcpType>(Value(DhcpTag::MessageType)).value_or(DhcpType{}); }

UINT32 DhcpMessage::OfferedAddress() const { return ToHostOrder(Packet()->Dhcp4.Header.YourAddr); }

std::optional<UINT32> DhcpMessage::Number(DhcpTag Tag) const {
  const auto Stored = ReadAt<BigEndian<UINT32>>(Value(Tag));
  return Stored ? std::optional<UINT32>(*Stored) : std::nullopt;
}

ConstByteSpan DhcpMessage::Value(DhcpTag Tag) const {
  ConstByteSpan Found;
  ForEachDhcpOption(*Packet(), [&](const EFI_DHCP4_PACKET_OPTION& Option) {
    if (DhcpTag{Option.OpCode} == Tag && Found.empty())
      Found = ValueOfOption(Option);
  });
  return Found;
}
