// Plays the DHCP server. The input is a run of replies, each a 16-bit length and then the bytes of a UDP payload.
#include "lib/base/Event.h"
#include "lib/net/Checksum.h"
#include "lib/net/Driver.h"
#include "tests/support/FuzzCheck.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Wire.h"
#include "uefi/protocol/Dhcp4.h"

namespace {

struct Envelope {
  EthernetHeader Link{kEthernetBroadcast, {2}, kEtherTypeIp4};
  Ip4Header Ip{.VersionAndLength = Ip4Header::VersionAndLengthFor(sizeof(Ip)), .Protocol = kIpProtocolUdp};
  UdpHeader Udp{67, 68};
};

// The checksum and the transaction id are put right, or hardly an input would get past them.
Frame AsReplyTo(const Frame& Question, ConstByteSpan Payload) {
  Envelope Head;
  Head.Udp.Length = sizeof(Head.Udp) + Payload.size();
  Head.Ip.TotalLength = sizeof(Head.Ip) + Head.Udp.Length;
  Head.Ip.Checksum = ~ChecksumBlock(BytesOf(Head.Ip));
  Frame Reply(BytesOf(Head).begin(), BytesOf(Head).end());
  Reply.insert(Reply.end(), Payload.begin(), Payload.end());
  constexpr UINTN kXidAt = sizeof(Head) + offsetof(EFI_DHCP4_HEADER, Xid);
  WriteAt(Reply, kXidAt, ReadAt<UINT32>(Question, kXidAt).value());
  return Reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static TestMachine Firmware;
  static Wire& Cable = Firmware.Attach<Wire>();
  [[maybe_unused]] static const EFI_HANDLE Image = Firmware.StartDriver("Network");
  Firmware.SetPatience(1min);
  gBS->ConnectController(Cable.Handle(), nullptr, nullptr, TRUE);

  const auto Dhcp = ChildProtocol<EFI_DHCP4_PROTOCOL>::Create(Cable.Handle(), gImageHandle).value();
  const Event Done = Event::Create(0).value();
  const EFI_DHCP4_CONFIG_DATA Defaults{};
  Dhcp->Configure(Dhcp.Get(), &Defaults);
  Dhcp->Start(Dhcp.Get(), Done.Get());
  const Frame Discover = Cable.TakeSent().back();

  Reader Input({Data, Size});
  while (const auto Length = Input.Read<UINT16>())
    Cable.Inject(AsReplyTo(Discover, *Input.Take(std::min<UINTN>(*Length, Input.Rest().size()))));

  // A lease that was accepted must be one that its user can read.
  EFI_DHCP4_MODE_DATA Mode;
  UINT32 Count = 0;
  Dhcp->GetModeData(Dhcp.Get(), &Mode);
  Require(
      Mode.State != Dhcp4Bound || Dhcp->Parse(Dhcp.Get(), Mode.ReplyPacket, &Count, nullptr) == EFI_BUFFER_TOO_SMALL,
      "the accepted lease cannot be parsed");
  return 0;
}
