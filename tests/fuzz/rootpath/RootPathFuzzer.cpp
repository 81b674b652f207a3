// Offers a root path to the iSCSI settings twice: as it stands, and as the options of a DHCP offer, which the
// platform's client parses. A target that is taken is whole; one that is not leaves the settings as they were.
#include "diskreach/config/RootPath.h"
#include "diskreach/config/TextForms.h"
#include "lib/base/Reader.h"
#include "lib/base/Strings.h"
#include "lib/net/Driver.h"
#include "tests/support/FuzzCheck.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Wire.h"

namespace {

constexpr UINT8 kCookie[] = {0x63, 0x82, 0x53, 0x63};

// The fixed part of a reply, the cookie, then the input as its options.
std::vector<UINT8> OfferOf(ConstByteSpan Options) {
  std::vector<UINT8> Packet(offsetof(EFI_DHCP4_PACKET, Dhcp4.Magik));
  Packet.insert(Packet.end(), std::begin(kCookie), std::end(kCookie));
  Packet.insert(Packet.end(), Options.begin(), Options.end());
  WriteAt<UINT32>(Packet, offsetof(EFI_DHCP4_PACKET, Size), Packet.size());
  WriteAt<UINT32>(Packet, offsetof(EFI_DHCP4_PACKET, Length), Packet.size() - offsetof(EFI_DHCP4_PACKET, Dhcp4));
  return Packet;
}

// Only an offer is looked at; the other events pass untouched.
void Judge(EFI_STATUS Status, const IscsiSessionConfig& Before, IscsiSessionConfig& After, bool Screened = true) {
  if (EFI_ERROR(Status) || !Screened) {
    Require(SameBytes(BytesOf(Before), BytesOf(After)), "a refused root path changed the settings");
    return;
  }
  const UINTN Length = FieldView(After.Settings.TargetName).size();
  Require(Length > 0 && Length < kIscsiNameSize, "a target name that fills its field");
  Require(CheckIscsiName({After.Settings.TargetName, Length}) == EFI_SUCCESS, "a target name against the rule");
  Require(PlatMemIsZero(BytesOf(After.Settings.TargetName).subspan(Length)), "a target name not cleared behind");
  After = Before;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static TestMachine Firmware;
  static Wire& Cable = Firmware.Attach<Wire>();
  [[maybe_unused]] static const EFI_HANDLE Image = Firmware.StartDriver("Network");
  gBS->ConnectController(Cable.Handle(), nullptr, nullptr, TRUE);
  const auto Dhcp = ChildProtocol<EFI_DHCP4_PROTOCOL>::Create(Cable.Handle(), gImageHandle).value();

  IscsiSessionConfig Config{};
  std::ranges::fill(Config.Settings.TargetName, 'k');
  const IscsiSessionConfig Before = Config;

  Judge(ReadIscsiRootPath({reinterpret_cast<const CHAR8*>(Data), Size}, Config), Before, Config);

  const std::vector<UINT8> Offer = OfferOf({Data, Size});
  const auto* const Packet = reinterpret_cast<const EFI_DHCP4_PACKET*>(Offer.data());
  for (const EFI_DHCP4_EVENT Event : {Dhcp4RcvdOffer, Dhcp4SelectOffer, Dhcp4RcvdAck})
    Judge(ScreenDhcpOffer(Dhcp.Get(), &Config, Dhcp4Selecting, Event, Packet, nullptr), Before, Config,
          Event != Dhcp4RcvdAck);
  return 0;
}
