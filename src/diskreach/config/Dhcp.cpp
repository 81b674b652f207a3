// The port's address, and maybe its target, from a DHCP server. The lease is not kept: the session uses the address
// only until the machine boots.
#include "diskreach/config/Config.h"
#include "diskreach/config/RootPath.h"
#include "diskreach/config/TextForms.h"
#include "lib/base/Parse.h"
#include "lib/net/Address.h"
#include "lib/net/Driver.h"
#include "lib/net/Interface.h"

namespace {

// The longest that ConfigureByDhcp waits for the link state to settle before it gives up.
constexpr UINT64 kMediaPatience = Seconds(20);

enum DhcpOption : UINT8 {
  kSubnetMaskOption = 1,
  kRouterOption = 3,
  kDnsServersOption = 6,
  kRootPathOption = 17,
  kServerIdOption = 54,
  kParameterRequestOption = 55,
};

constexpr AsciiView kIscsiScheme = "iscsi:";
constexpr UINTN kRootPathFields = 5;
constexpr UINT8 kTcpProtocol = 6;

using OptionList = Vector<const EFI_DHCP4_PACKET_OPTION*>;

// EFI_DEVICE_ERROR when the options cannot be read at all.
Result<OptionList> ParseOptions(EFI_DHCP4_PROTOCOL& Dhcp, const EFI_DHCP4_PACKET& Packet) {
  UINT32 Count = 0;
  // The first call brings no room and only asks for the count, so EFI_BUFFER_TOO_SMALL is the
  // expected answer. Any other status, success included, counts as unreadable.
  if (Dhcp.Parse(&Dhcp, &Packet, &Count, nullptr) != EFI_BUFFER_TOO_SMALL)
    return Failure(EFI_DEVICE_ERROR);
  // The list holds pointers into Packet, so it may be used only as long as the packet lives.
  OptionList Options = TRY(OptionList::OfSize(Count));
  TRY(Dhcp.Parse(&Dhcp, &Packet, &Count, Options.data()));
  Options.Truncate(Count);
  return Options;
}

// Option data has no alignment, so the address is copied out, not read through a cast pointer. The
// caller must have checked the length: Index 1 reads bytes 4 to 7.
EFI_IPv4_ADDRESS AddressAt(const EFI_DHCP4_PACKET_OPTION& Option, UINTN Index) {
  EFI_IPv4_ADDRESS Address;
  PlatMemCopy(&Address, Option.Data + Index * sizeof(Address), sizeof(Address));
  return Address;
}

EFI_STATUS ReadReplyOptions(EFI_DHCP4_PROTOCOL& Dhcp, const EFI_DHCP4_PACKET& Reply, IscsiSessionConfig& Config) {
  for (const EFI_DHCP4_PACKET_OPTION* Option : TRY(ParseOptions(Dhcp, Reply))) {
    if (Option->OpCode == kDnsServersOption) {
      // Whole addresses only. A length of 4 sets the primary server, 8 or 12 the secondary too,
      // and 6 is refused. A third address is passed over.
      if (Option->Length == 0 || Option->Length % sizeof(EFI_IPv4_ADDRESS) != 0)
        return EFI_INVALID_PARAMETER;
      Config.PrimaryDns = AddressAt(*Option, 0);
      if (Option->Length > sizeof(EFI_IPv4_ADDRESS))
        Config.SecondaryDns = AddressAt(*Option, 1);
    } else if (Option->OpCode == kServerIdOption) {
      if (Option->Length != sizeof(EFI_IPv4_ADDRESS))
        return EFI_INVALID_PARAMETER;
      Config.DhcpServer = AddressAt(*Option, 0);
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS RunExchange(EFI_DHCP4_PROTOCOL& Dhcp, IscsiSessionConfig& Config) {
  const bool TargetByDhcp = Config.Settings.TargetByDhcp;
  // The second byte counts the codes behind it. With 3 the root path code still lies in the array,
  // but outside the option, so it is not asked for.
  const UINT8 Request[] = {kParameterRequestOption, static_cast<UINT8>(TargetByDhcp ? 4 : 3),
                           kSubnetMaskOption,       kRouterOption,
                           kDnsServersOption,       kRootPathOption};
  const auto* const Option = reinterpret_cast<const EFI_DHCP4_PACKET_OPTION*>(Request);
  const EFI_DHCP4_CONFIG_DATA Wanted{.Dhcp4Callback = TargetByDhcp ? ScreenDhcpOffer : nullptr,
                                     .CallbackContext = TargetByDhcp ? &Config : nullptr,
                                     .OptionCount = 1,
                                     .OptionList = &Option};
  TRY(Dhcp.Configure(&Dhcp, &Wanted));
  // Runs on each way out once Configure has succeeded. The return value below is worked out first,
  // so the reply is still read from a configured instance.
  const Finally Forget([&] {
    Dhcp.Stop(&Dhcp);
    Dhcp.Configure(&Dhcp, nullptr);
  });
  // Without an event to signal, Start returns only when the exchange has ended.
  TRY(Dhcp.Start(&Dhcp, nullptr));

  EFI_DHCP4_MODE_DATA Mode{};
  TRY(Dhcp.GetModeData(&Dhcp, &Mode));
  if (Mode.State != Dhcp4Bound)
    return EFI_NO_MAPPING;
  if (Mode.ReplyPacket == nullptr)
    return EFI_DEVICE_ERROR;
  Config.Settings.InitiatorAddress = Mode.ClientAddress;
  Config.Settings.SubnetMask = Mode.SubnetMask;
  Config.Settings.Gateway = Mode.RouterAddress;
  return ReadReplyOptions(Dhcp, *Mode.ReplyPacket, Config);
}

// Digits must be a number to its last character: 3260 is taken, 32x leaves an x behind and is
// refused, and so is 65536. An empty field means the default port.
Result<UINT16> ReadPort(AsciiView Digits) {
  if (Digits.empty())
    return kIscsiDefaultTargetPort;
  const Result<UINT64> Port = TakeNumber(Digits, 10);
  if (!Port || !Digits.empty() || *Port > MAX_UINT16)
    return Failure(EFI_INVALID_PARAMETER);
  return static_cast<UINT16>(*Port);
}

}  // namespace

EFI_STATUS ConfigureByDhcp(EFI_HANDLE Image, EFI_HANDLE Controller, IscsiSessionConfig& Config) {
  // The state stays EFI_SUCCESS for an adapter that cannot be asked, which is tried all the same; one that is still
  // undecided when the time is up has no link for all that can be told.
  EFI_STATUS MediaState = EFI_SUCCESS;
  PollMediaState(Controller, kMediaPatience, MediaState);
  if (MediaState != EFI_SUCCESS)
    return EFI_NO_MEDIA;
  const auto Dhcp = TRY(ChildProtocol<EFI_DHCP4_PROTOCOL>::Create(Controller, Image));
  return RunExchange(*Dhcp.Get(), Config);
}

EFI_STATUS ReadIscsiRootPath(AsciiView RootPath, IscsiSessionConfig& Config) {
  if (!TakePrefix(RootPath, kIscsiScheme) || RootPath.empty())
    return EFI_NOT_FOUND;
  AsciiView Fields[kRootPathFields];
  // Only the first four colons part fields, because an iSCSI name may hold colons itself. From
  // iscsi:S:6:3260:0:iqn.x:disk1 come S, 6, 3260 and 0, and the rest, iqn.x:disk1, stays whole.
  for (UINTN Index = 0; Index + 1 < kRootPathFields; ++Index) {
    const UINTN End = RootPath.find(':');
    if (End == RootPath.npos)
      return EFI_INVALID_PARAMETER;
    Fields[Index] = RootPath.substr(0, End);
    RootPath.remove_prefix(End + 1);
  }
  Fields[kRootPathFields - 1] = RootPath;
  const auto& [Server, Protocol, Port, Lun, TargetName] = Fields;
  // The protocol may be left out; otherwise it is the single digit 6.
  if (Server.empty() || TargetName.empty() || Protocol.size() >= 2)
    return EFI_INVALID_PARAMETER;
  if (!Protocol.empty() && Protocol[0] != '0' + kTcpProtocol)
    return EFI_INVALID_PARAMETER;
  if (TargetName.size() >= kIscsiNameSize)
    return EFI_INVALID_PARAMETER;

  // All changes go to a copy, so a path that is refused halfway leaves Config as it was.
  IscsiPortSettings Target = Config.Settings;
  Target.TargetAddress = TRY(ParseIpv4Field(Server));
  Target.TargetPort = TRY(ReadPort(Port));
  const IscsiLun Parsed = Lun.empty() ? IscsiLun{} : TRY(ParseLunText(Lun));
  std::ranges::copy(Parsed, Target.BootLun);
  // Clears the tail of a longer name that was there before, and so also ends the new one with a
  // zero.
  PlatMemZero(Target.TargetName, sizeof(Target.TargetName));
  PlatMemCopy(Target.TargetName, TargetName.data(), TargetName.size());
  TRY(CheckIscsiName({Target.TargetName, TargetName.size()}));
  Config.Settings = Target;
  return EFI_SUCCESS;
}

// The answer steers the DHCP driver: EFI_SUCCESS ends the wait for offers, while EFI_NOT_READY
// keeps it waiting for one that has a root path. At the selection the target is read again and
// replaces that of an earlier offer.
EFI_STATUS ScreenDhcpOffer(EFI_DHCP4_PROTOCOL* This, void* Context, EFI_DHCP4_STATE, EFI_DHCP4_EVENT Dhcp4Event,
                           const EFI_DHCP4_PACKET* Packet, EFI_DHCP4_PACKET**) {
  if (Dhcp4Event != Dhcp4RcvdOffer && Dhcp4Event != Dhcp4SelectOffer)
    return EFI_SUCCESS;
  if (This == nullptr || Context == nullptr || Packet == nullptr)
    return EFI_INVALID_PARAMETER;
  const auto Options = ParseOptions(*This, *Packet);
  if (!Options)
    return EFI_NOT_READY;
  for (const EFI_DHCP4_PACKET_OPTION* Option : *Options) {
    if (Option->OpCode == kRootPathOption)
      return ReadIscsiRootPath({reinterpret_cast<const CHAR8*>(Option->Data), Option->Length},
                               *static_cast<IscsiSessionConfig*>(Context));
  }
  return EFI_NOT_READY;
}
