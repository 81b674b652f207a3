// Showing, checking and applying what the form holds.
#include "netherd/FormSettings.h"

#include "lib/base/Popup.h"
#include "lib/base/Strings.h"
#include "netherd/Config2.h"
#include "netherd/Datagram.h"

namespace {

constexpr UINT64 kManualAddressPatience = Seconds(5);

constexpr TextView kBadAddress = u"Invalid IP address!";
constexpr TextView kBadMask = u"Invalid Subnet Mask!";
constexpr TextView kBadGateway = u"Invalid Gateway!";
constexpr TextView kBadDns = u"Invalid Dns Server!";

using AddressList = Vector<EFI_IPv4_ADDRESS>;

// Stands for the addresses that do not fit, so that nobody takes the list shown for all of it. It reads as 0.0.0.0,
// which no list accepts: a list edited with the mark still in it is refused, not cut short.
constexpr TextView kMoreAddresses = u"...";

// As many as fit whole, and then the mark when some do not.
void FormatAddressList(const AddressList& Addresses, std::span<CHAR16> Field) {
  TextView Separator;
  for (UINTN Index = 0; Index < Addresses.size(); ++Index) {
    CHAR16 Digits[kLongestAddressText + 1];
    const TextView Word = FormatIpv4Field(Addresses[Index], Digits);
    // Every address is longer than the mark, so where this one leaves no room for the mark, the rest cannot fit.
    const bool IsLast = Index + 1 == Addresses.size();
    if (Separator.size() + Word.size() + (IsLast ? 0 : 1 + kMoreAddresses.size()) >= Field.size()) {
      PlatFormatToBuffer(Field, u"%s%s", Separator, kMoreAddresses);
      return;
    }
    Field = Field.subspan(PlatFormatToBuffer(Field, u"%s%s", std::exchange(Separator, u" "), Word).size());
  }
}

Result<AddressList> ParseAddressList(TextView Rest) {
  AddressList Addresses;
  while (!Rest.empty()) {
    if (const TextView Word = TakeUntil(Rest, u' '); !Word.empty())
      TRY(Addresses.Append(TRY(ParseIpv4Field(Word))));
  }
  return Addresses;
}

Result<UINT32> ReadMask(const IP4_CONFIG2_IFR_NVDATA& Data) {
  return ReadAddressField(
      FieldView(Data.SubnetMask), [](UINT32 Mask) { return MaskPrefixLength(Mask) != kNotAMask; }, kBadMask);
}

Result<AddressList> ParseDnsServers(const IP4_CONFIG2_IFR_NVDATA& Data) {
  Result<AddressList> Servers = ParseAddressList(FieldView(Data.DnsAddress));
  RequireOrComplain(Servers.has_value(), kBadDns);
  return Servers;
}

// The form may show fewer servers than are set, so this is told by the text.
bool IsDnsLeftAsShown(const IP4_CONFIG2_IFR_NVDATA& Data, const IP4_CONFIG2_IFR_NVDATA& Shown) {
  return FieldView(Data.DnsAddress) == FieldView(Shown.DnsAddress);
}

EFI_STATUS CheckDnsServers(const AddressList& Servers) {
  return RequireOrComplain(std::all_of(Servers.begin(), Servers.end(), IsUsableDnsServer), kBadDns);
}

template <class T>
Result<Vector<T>> GetItem(EFI_IP4_CONFIG2_PROTOCOL& Config2, EFI_IP4_CONFIG2_DATA_TYPE Type) {
  return QuerySized<T>([&](UINTN* Size, T* Data) { return Config2.GetData(&Config2, Type, Size, Data); });
}

EFI_STATUS SetItem(EFI_IP4_CONFIG2_PROTOCOL& Config2, EFI_IP4_CONFIG2_DATA_TYPE Type, ConstByteSpan Data) {
  return Config2.SetData(&Config2, Type, Data.size(), Data.data());
}

EFI_STATUS SetPolicy(EFI_IP4_CONFIG2_PROTOCOL& Config2, EFI_IP4_CONFIG2_POLICY Policy) {
  return SetItem(Config2, Ip4Config2DataTypePolicy, BytesOf(Policy));
}

void RaiseAddressReadyFlag(EFI_EVENT, void* IsReady) { *static_cast<bool*>(IsReady) = true; }

// The protocol may apply an address later, and then signals the item's events.
EFI_STATUS SetManualAddress(EFI_IP4_CONFIG2_PROTOCOL& Config2,
                            std::span<const EFI_IP4_CONFIG2_MANUAL_ADDRESS> Addresses) {
  constexpr EFI_IP4_CONFIG2_DATA_TYPE kItem = Ip4Config2DataTypeManualAddress;
  bool IsReady = false;
  const Event Ready = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, RaiseAddressReadyFlag, &IsReady));
  TRY(Config2.RegisterDataNotify(&Config2, kItem, Ready.Get()));
  const Finally Unregister([&] { Config2.UnregisterDataNotify(&Config2, kItem, Ready.Get()); });

  if (const EFI_STATUS Status = SetItem(Config2, kItem, BytesOfElements(Addresses)); Status != EFI_NOT_READY)
    return Status;
  const Event Timeout = TRY(Event::Timer(TimerRelative, kManualAddressPatience));
  while (!Timeout.Check()) {
    if (IsReady)
      return EFI_SUCCESS;
  }
  return EFI_NOT_READY;
}

// The form shows only the first of an item's entries. The others stay while the first is the one typed, those of
// them at least that the item still accepts.
template <class T>
Result<Vector<T>> WithUnshownEntries(EFI_IP4_CONFIG2_PROTOCOL& Config2, EFI_IP4_CONFIG2_DATA_TYPE Type, const T& Typed,
                                     auto IsAccepted) {
  Result<Vector<T>> Current = GetItem<T>(Config2, Type);
  if (StatusOf(Current) == EFI_OUT_OF_RESOURCES)
    return Failure(EFI_OUT_OF_RESOURCES);
  if (!Current || Current->empty() || !SameBytes(BytesOf(Current->front()), BytesOf(Typed)))
    return Vector<T>::CopyOf({&Typed, 1});
  const T* const End =
      std::remove_if(Current->begin() + 1, Current->end(), [&](const T& Entry) { return !IsAccepted(Entry); });
  Current->Truncate(End - Current->begin());
  return Current;
}

// A field left as the form showed it leaves its item as it was.
EFI_STATUS ApplyStaticSettings(const IP4_CONFIG2_IFR_NVDATA& Data, const IP4_CONFIG2_IFR_NVDATA& Shown,
                               EFI_IP4_CONFIG2_PROTOCOL& Config2) {
  const UINT32 Mask = TRY(ReadMask(Data));
  const auto IsStation = [Mask](UINT32 Typed) { return IsUsableStationAddress(Typed, Mask); };
  const auto IsGateway = [Mask](UINT32 Typed) { return Typed == 0 || Mask == 0 || IsIpv4UnicastOnSubnet(Typed, Mask); };
  const UINT32 Address = TRY(ReadAddressField(FieldView(Data.StationAddress), IsStation, kBadAddress));
  const EFI_IPv4_ADDRESS Gateway =
      ToIpv4Address(TRY(ReadAddressField(FieldView(Data.GatewayAddress), IsGateway, kBadGateway)));
  // The interface is of use without DNS, so a list that cannot be read does not hold up the rest.
  const AddressList Servers =
      IsDnsLeftAsShown(Data, Shown) ? AddressList() : ParseDnsServers(Data).value_or(AddressList());
  TRY(CheckDnsServers(Servers));

  TRY(SetPolicy(Config2, Ip4Config2PolicyStatic));
  const EFI_IP4_CONFIG2_MANUAL_ADDRESS Typed{ToIpv4Address(Address), ToIpv4Address(Mask)};
  const auto IsAnyAddress = [](const EFI_IP4_CONFIG2_MANUAL_ADDRESS&) { return true; };
  TRY(SetManualAddress(Config2,
                       TRY(WithUnshownEntries(Config2, Ip4Config2DataTypeManualAddress, Typed, IsAnyAddress))));
  const auto IsOnSubnet = [Mask](const EFI_IPv4_ADDRESS& Other) {
    return Mask == 0 || IsIpv4UnicastOnSubnet(ToHostOrder(Other), Mask);
  };
  const auto Gateways = TRY(WithUnshownEntries(Config2, Ip4Config2DataTypeGateway, Gateway, IsOnSubnet));
  TRY(SetItem(Config2, Ip4Config2DataTypeGateway, BytesOfElements(Gateways)));
  return Servers.empty() ? EFI_SUCCESS : SetItem(Config2, Ip4Config2DataTypeDnsServer, BytesOfElements(Servers));
}

// All of the texts, or none.
EFI_STATUS ReadStaticSettings(EFI_IP4_CONFIG2_PROTOCOL& Config2, IP4_CONFIG2_IFR_NVDATA& Data) {
  const auto Info =
      TRY(ReadAt<EFI_IP4_CONFIG2_INTERFACE_INFO>(TRY(GetItem<UINT8>(Config2, Ip4Config2DataTypeInterfaceInfo))));
  const AddressList Gateways = TRY(GetItem<EFI_IPv4_ADDRESS>(Config2, Ip4Config2DataTypeGateway));
  Result<AddressList> Servers = GetItem<EFI_IPv4_ADDRESS>(Config2, Ip4Config2DataTypeDnsServer);
  if (StatusOf(Servers) != EFI_NOT_FOUND)
    FormatAddressList(TRY(std::move(Servers)), Data.DnsAddress);
  FormatIpv4Field(Info.StationAddress, Data.StationAddress);
  FormatIpv4Field(Info.SubnetMask, Data.SubnetMask);
  FormatIpv4Field(Gateways.front(), Data.GatewayAddress);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ReadFormSettings(EFI_IP4_CONFIG2_PROTOCOL& Config2, IP4_CONFIG2_IFR_NVDATA& Data) {
  Data.Configure = TRUE;
  Data.DhcpEnable = TRY(GetItem<UINT32>(Config2, Ip4Config2DataTypePolicy)).front() == Ip4Config2PolicyDhcp;
  if (!Data.DhcpEnable)
    ReadStaticSettings(Config2, Data);
  return EFI_SUCCESS;
}

EFI_STATUS CheckFormField(const IP4_CONFIG2_IFR_NVDATA& Data, const IP4_CONFIG2_IFR_NVDATA& Shown,
                          EFI_QUESTION_ID Field) {
  const auto IsStation = [](UINT32 Typed) { return Typed != 0 && Typed != kIp4Broadcast; };
  const auto IsGateway = [](UINT32 Typed) { return Typed != kIp4Broadcast; };
  switch (Field) {
    case kAddressQuestion: return StatusOf(ReadAddressField(FieldView(Data.StationAddress), IsStation, kBadAddress));
    case kMaskQuestion: return StatusOf(ReadMask(Data));
    case kGatewayQuestion: return StatusOf(ReadAddressField(FieldView(Data.GatewayAddress), IsGateway, kBadGateway));
    case kDnsQuestion: return IsDnsLeftAsShown(Data, Shown) ? EFI_SUCCESS : CheckDnsServers(TRY(ParseDnsServers(Data)));
    default: return EFI_SUCCESS;
  }
}

EFI_STATUS ApplyFormSettings(const IP4_CONFIG2_IFR_NVDATA& Data, const IP4_CONFIG2_IFR_NVDATA& Shown,
                             EFI_IP4_CONFIG2_PROTOCOL& Config2) {
  if (!Data.Configure)
    return EFI_SUCCESS;
  return Data.DhcpEnable ? SetPolicy(Config2, Ip4Config2PolicyDhcp) : ApplyStaticSettings(Data, Shown, Config2);
}
