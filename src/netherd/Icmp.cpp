// Sorting ICMP messages, and acting on the two kinds that are the driver's own business.
#include "netherd/Icmp.h"

#include "lib/net/Checksum.h"
#include "netherd/Output.h"
#include "netherd/Service.h"

namespace {

constexpr UINT8 kIcmpTimestamp = 13;
constexpr UINT8 kIcmpInformationRequest = 15;
constexpr UINT8 kIcmpInformationReply = 16;

constexpr UINT8 kReplyTimeToLive = 64;

constexpr auto kSupportedTypes = [] {
  constexpr struct {
    UINT8 Type, LastCode;
  } kRanges[] = {{kIcmpEchoReply, 0},       {kIcmpDestinationUnreachable, 12},
                 {kIcmpSourceQuench, 0},    {kIcmpRedirect, 3},
                 {kIcmpEchoRequest, 0},     {kIcmpTimeExceeded, 1},
                 {kIcmpParameterProblem, 0}};
  std::array<EFI_IP4_ICMP_TYPE, 23> Pairs{};
  UINTN Count = 0;
  for (const auto& [Type, LastCode] : kRanges) {
    for (UINT8 Code = 0; Code <= LastCode; ++Code)
      Pairs[Count++] = {Type, Code};
  }
  return Pairs;
}();

EFI_STATUS AnswerEcho(Ip4ServiceContext& Service, PacketBuffer& Request) {
  // What is merely overheard is for its addressee to answer.
  if (SpanOf(Request).Cast == CastType::Promiscuous)
    return EFI_NOT_FOUND;
  PacketRef Reply = TRY(DuplicatePacket(Request, Ip4Header::kMaxLength));
  auto& Icmp = *reinterpret_cast<IcmpHeader*>(LocatePacketByte(*Reply, 0).data());
  Icmp.Type = kIcmpEchoReply;
  Icmp.Checksum = 0;
  Icmp.Checksum = ~ChecksumPacket(*Reply);
  const Ip4Header Head{.TimeToLive = kReplyTimeToLive, .Protocol = kIpProtocolIcmp, .Destination = Request.Ip->Source};
  return SendDatagram(Service, nullptr, {.Packet = std::move(Reply), .Head = Head});
}

EFI_STATUS ApplyRedirect(Ip4ServiceContext& Service, UINT32 Router, const IcmpErrorHeader& Message) {
  const LinkInterface* const Interface = Service.LocateAddressInterface(Message.Quoted.Source);
  if (Interface == nullptr || !Interface->SubnetHolds(Message.Gateway))
    return EFI_INVALID_PARAMETER;
  for (const Ip4ChildContext& Child : Service.Children) {
    if (Child.Interface.Get() == Interface)
      Child.RouteTable->Redirect(Message.Quoted.Destination, Message.Quoted.Source, Router, Message.Gateway);
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS HandleIcmp(Ip4ServiceContext& Service, PacketRef Packet) {
  // No kind of message is shorter than an echo.
  const IcmpHeader Icmp = TRY(ReadPacket<IcmpEchoHeader>(*Packet)).Icmp;
  if (Icmp.Checksum != 0 && ChecksumPacket(*Packet) != kChecksumValid)
    return EFI_INVALID_PARAMETER;

  switch (Icmp.Type) {
    case kIcmpEchoRequest: return AnswerEcho(Service, *Packet);
    case kIcmpRedirect: return ApplyRedirect(Service, Packet->Ip->Source, TRY(ReadPacket<IcmpErrorHeader>(*Packet)));
    case kIcmpDestinationUnreachable:
    case kIcmpSourceQuench:
    case kIcmpTimeExceeded:
    case kIcmpParameterProblem:
      if (Packet->TotalSize < sizeof(IcmpErrorHeader))
        return EFI_INVALID_PARAMETER;
      SpanOf(*Packet).Status = EFI_ICMP_ERROR;
      [[fallthrough]];
    case kIcmpEchoReply:
    case kIcmpTimestamp:
    case kIcmpInformationRequest:
    case kIcmpInformationReply: return Service.DeliverToChildren(std::move(Packet));
    default: return EFI_UNSUPPORTED;
  }
}

std::span<const EFI_IP4_ICMP_TYPE> SupportedIcmpTypes() { return kSupportedTypes; }
