// Showing a port in the form, checking each field as it is changed, and saving the port.
#include "diskreach/config/ConfigForm.h"
#include "diskreach/config/PortStore.h"
#include "lib/base/Parse.h"
#include "lib/base/Popup.h"
#include "lib/base/Strings.h"
#include "lib/net/Address.h"

namespace {

constexpr TextView kBadAddress = u"Invalid IP address!";
constexpr TextView kBadMask = u"Invalid Subnet Mask!";
constexpr TextView kBadGateway = u"Invalid Gateway!";
constexpr TextView kBadName = u"Invalid iSCSI Name!";
constexpr TextView kBadLun = u"Invalid LUN string!";
constexpr TextView kBadIsid = u"Error! Input is incorrect, please input 6 hex numbers!";
constexpr TextView kGatewayWithoutMask = u"Gateway address is set but subnet mask is zero.";
constexpr TextView kGatewayElsewhere = u"Local IP and Gateway are not in the same subnet.";
constexpr TextView kBadTarget = u"Target IP is invalid!";
constexpr TextView kNoTargetName = u"iSCSI target name is NULL!";
constexpr TextView kBadChap = u"CHAP Name or CHAP Secret is invalid!";
constexpr TextView kBadReverseChap = u"Reverse CHAP Name or Reverse CHAP Secret is invalid!";
constexpr TextView kSameChapSecrets = u"CHAP Secret and Reverse CHAP Secret are the same!";
constexpr TextView kNotSaved = u"The settings could not be saved!";

constexpr UINTN kIsidTypedFrom = 3;  // Only the last three bytes of the ISID are the user's.
// Two digits for each of those three bytes.
constexpr UINTN kIsidTypedDigits = 6;

template <UINTN Capacity>
void ShowAddress(const EFI_IPv4_ADDRESS& Address, CHAR16 (&Field)[Capacity]) {
  FormatIpv4Field(Address, Field);
}

// Both arrays share one Capacity, so a field shorter than the stored text does not compile.
template <UINTN Capacity>
void ShowText(const CHAR8 (&Stored)[Capacity], CHAR16 (&Field)[Capacity]) {
  WidenString(FieldView(Stored), Field);
}

// The entry's copy of a text changes only when the whole of it fits. The field is stored whole, so what follows the
// text is zeros, not whatever the stack held.
template <UINTN FieldSize, UINTN StoredSize>
EFI_STATUS TakeText(const CHAR16 (&Field)[FieldSize], CHAR8 (&Stored)[StoredSize]) {
  // NarrowString works on this copy, so a text that it refuses never reaches Stored.
  CHAR8 Copy[StoredSize]{};
  TRY(NarrowString(FieldView(Field), Copy));
  PlatMemCopy(Stored, Copy, sizeof(Copy));
  WipeBytes(BytesOf(Copy));
  return EFI_SUCCESS;
}

template <UINTN FieldSize, UINTN StoredSize>
EFI_STATUS TakeSecret(CHAR16 (&Field)[FieldSize], CHAR8 (&Stored)[StoredSize]) {
  // The status is held back until the field is wiped. A TRY here would return past the wipe and
  // leave a refused secret in the browser's data.
  const EFI_STATUS Status = TakeText(Field, Stored);
  WipeBytes(BytesOf(Field));
  return Status;
}

EFI_STATUS ChangeTargetName(ISCSI_CONFIG_IFR_NVDATA& Data, IscsiPortSettings& Settings) {
  CHAR8 Name[kIscsiNameSize]{};
  // The name is checked only once it has been narrowed, and the entry is touched only after both
  // steps succeed.
  if (EFI_ERROR(NarrowString(FieldView(Data.TargetName), Name)) ||
      EFI_ERROR(CheckIscsiName({Name, FieldView(Name).size()})))
    return PopupComplaint(kBadName, EFI_PROTOCOL_ERROR);
  PlatMemCopy(Settings.TargetName, Name, sizeof(Name));
  // Shows the name again from the stored bytes, so that the field and the entry agree.
  ShowText(Settings.TargetName, Data.TargetName);
  return EFI_SUCCESS;
}

// Replaces the tail of the ISID and leaves its first three bytes alone. With 0ABBCCDDEEFF stored,
// typing F07901 gives the bytes F0, 79 and 01 and makes it 0ABBCCF07901.
EFI_STATUS ChangeIsid(ISCSI_CONFIG_IFR_NVDATA& Data, IscsiPortSettings& Settings) {
  const TextView Typed = FieldView(Data.IsidText);
  UINT8 Tail[sizeof(Settings.Isid) - kIsidTypedFrom];
  // The length is checked first, since fewer digits would not fill Tail.
  if (Typed.size() != kIsidTypedDigits || EFI_ERROR(PlatStrHexToBytes(Typed, Tail)))
    return PopupComplaint(kBadIsid);
  PlatMemCopy(Settings.Isid + kIsidTypedFrom, Tail, sizeof(Tail));
  FormatIsidText(Settings.Isid, Data.IsidText);
  return EFI_SUCCESS;
}

// Compares fields that ChangePortField took one at a time, when the others may not have been typed
// yet. Under DHCP the typed addresses are not used, so they are not checked.
EFI_STATUS CheckAddresses(const IscsiPortSettings& Settings) {
  if (Settings.InitiatorByDhcp)
    return EFI_SUCCESS;
  const UINT32 Station = ToHostOrder(Settings.InitiatorAddress);
  const UINT32 Mask = ToHostOrder(Settings.SubnetMask);
  const UINT32 Gateway = ToHostOrder(Settings.Gateway);
  // Zero means no gateway, which leaves nothing to compare.
  if (Gateway == 0)
    return EFI_SUCCESS;
  TRY(RequireOrComplain(Mask != 0, kGatewayWithoutMask));
  // The bits under the mask must agree. With a mask of 24 bits, a station that ends in 1.5 and a
  // gateway that ends in 2.1 differ in the third byte and are refused.
  return RequireOrComplain((Station & Mask) == (Gateway & Mask), kGatewayElsewhere);
}

// A field that was never edited has had no check of its own, so a zero address or an empty name
// can still arrive here.
EFI_STATUS CheckTarget(const IscsiPortSettings& Settings) {
  if (Settings.TargetByDhcp)
    return EFI_SUCCESS;
  const UINT32 Target = ToHostOrder(Settings.TargetAddress);
  TRY(RequireOrComplain(Target != 0 && Target != kIp4Broadcast, kBadTarget));
  return RequireOrComplain(Settings.TargetName[0] != 0, kNoTargetName);
}

EFI_STATUS CheckChap(const IscsiChapSettings& Chap) {
  if (Chap.CHAPType == kChapNone)
    return EFI_SUCCESS;
  // One-way CHAP needs only this pair; the reverse pair is looked at for mutual CHAP alone.
  TRY(RequireOrComplain(Chap.CHAPName[0] != 0 && Chap.CHAPSecret[0] != 0, kBadChap));
  if (Chap.CHAPType != kChapMutual)
    return EFI_SUCCESS;
  TRY(RequireOrComplain(Chap.ReverseCHAPName[0] != 0 && Chap.ReverseCHAPSecret[0] != 0, kBadReverseChap));
  // RFC 7143, CHAP considerations: one secret for both directions would let a target prove itself with our own
  // answer.
  return RequireOrComplain(FieldView(Chap.CHAPSecret) != FieldView(Chap.ReverseCHAPSecret), kSameChapSecrets);
}

}  // namespace

void FillPortFields(const IscsiPortFormEntry& Entry, ISCSI_CONFIG_IFR_NVDATA& Data) {
  const IscsiPortSettings& Settings = Entry.Settings;
  Data.Enabled = Settings.Enabled;
  Data.InitiatorByDhcp = Settings.InitiatorByDhcp;
  Data.TargetByDhcp = Settings.TargetByDhcp;
  Data.TargetPort = Settings.TargetPort;
  ShowAddress(Settings.InitiatorAddress, Data.InitiatorAddress);
  ShowAddress(Settings.SubnetMask, Data.SubnetMask);
  ShowAddress(Settings.Gateway, Data.Gateway);
  ShowAddress(Settings.TargetAddress, Data.TargetAddress);
  ShowText(Settings.TargetName, Data.TargetName);
  FormatLunText(std::to_array(Settings.BootLun), Data.BootLun);
  FormatIsidText(Settings.Isid, Data.IsidText);

  Data.CHAPType = Entry.Chap.CHAPType;
  ShowText(Entry.Chap.CHAPName, Data.CHAPName);
  ShowText(Entry.Chap.ReverseCHAPName, Data.ReverseCHAPName);
  // The store may still hold secrets typed for another port, so the fields are cleared, not just
  // left unfilled.
  WipeBytes(BytesOf(Data.CHAPSecret));
  WipeBytes(BytesOf(Data.ReverseCHAPSecret));
}

void FillInitiatorName(ISCSI_CONFIG_IFR_NVDATA& Data) {
  CHAR8 Name[kIscsiNameSize]{};
  UINTN Size = sizeof(Name);
  // After a failure Size may hold the length that Get wanted, not what it wrote. Zero makes the
  // field empty.
  if (EFI_ERROR(gIscsiInitiatorName.Get(&gIscsiInitiatorName, &Size, Name)))
    Size = 0;
  WidenString(BoundedView(Name, Size), Data.InitiatorName);
}

EFI_STATUS ChangeInitiatorName(ISCSI_CONFIG_IFR_NVDATA& Data) {
  CHAR8 Name[kIscsiNameSize]{};
  EFI_STATUS Status = NarrowString(FieldView(Data.InitiatorName), Name);
  // Set is given the length with the terminator, hence the one more. If narrowing failed, the
  // value goes unused.
  UINTN Size = FieldView(Name).size() + 1;
  if (!EFI_ERROR(Status))
    Status = gIscsiInitiatorName.Set(&gIscsiInitiatorName, &Size, Name);
  if (EFI_ERROR(Status))
    return PopupComplaint(kBadName, Status);
  // Reads the name back through Get, so the field shows what was kept, not what was typed.
  FillInitiatorName(Data);
  return EFI_SUCCESS;
}

// Puts one changed question into the entry, in memory only; SavePort writes the variables. In the
// address cases TRY returns before the assignment, so a refused address leaves the old one
// standing.
EFI_STATUS ChangePortField(EFI_QUESTION_ID QuestionId, ISCSI_CONFIG_IFR_NVDATA& Data, IscsiPortFormEntry& Entry) {
  IscsiPortSettings& Settings = Entry.Settings;
  const UINT32 Mask = ToHostOrder(Settings.SubnetMask);
  // As long as no mask is set there is no subnet to test against, so the address is let through.
  // That allows the address to be typed before the mask.
  const auto IsStation = [Mask](UINT32 Address) { return Mask == 0 || IsIpv4UnicastOnSubnet(Address, Mask); };
  // Zero clears the mask. Otherwise the ones must be unbroken from the top: 0xFFFFFF00 has a
  // prefix of 24 bits, while 0xFF00FF00 has none.
  const auto IsMask = [](UINT32 Typed) { return Typed == 0 || MaskPrefixLength(Typed) != kNotAMask; };
  const auto IsGateway = [Mask](UINT32 Address) {
    return Address == 0 || Mask == 0 || IsIpv4UnicastOnSubnet(Address, Mask);
  };
  // The target is not held to the port's subnet, since it may lie behind the gateway.
  const auto IsTarget = [](UINT32 Address) { return Address != 0 && Address != kIp4Broadcast; };

  switch (QuestionId) {
    case kInitiatorByDhcpQuestion:
      // The form hides the target check box while DHCP is off. A tick left in it would keep the
      // target fields hidden too and would be saved, with no way for the user to see or clear it.
      if (!Data.InitiatorByDhcp)
        Data.TargetByDhcp = FALSE;
      return EFI_SUCCESS;
    case kInitiatorAddressQuestion:
      Settings.InitiatorAddress =
          ToIpv4Address(TRY(ReadAddressField(FieldView(Data.InitiatorAddress), IsStation, kBadAddress)));
      return EFI_SUCCESS;
    case kSubnetMaskQuestion:
      Settings.SubnetMask = ToIpv4Address(TRY(ReadAddressField(FieldView(Data.SubnetMask), IsMask, kBadMask)));
      return EFI_SUCCESS;
    case kGatewayQuestion:
      Settings.Gateway = ToIpv4Address(TRY(ReadAddressField(FieldView(Data.Gateway), IsGateway, kBadGateway)));
      return EFI_SUCCESS;
    case kTargetAddressQuestion:
      Settings.TargetAddress =
          ToIpv4Address(TRY(ReadAddressField(FieldView(Data.TargetAddress), IsTarget, kBadAddress)));
      return EFI_SUCCESS;
    case kChapNameQuestion: return TakeText(Data.CHAPName, Entry.Chap.CHAPName);
    case kChapSecretQuestion: return TakeSecret(Data.CHAPSecret, Entry.Chap.CHAPSecret);
    case kReverseChapNameQuestion: return TakeText(Data.ReverseCHAPName, Entry.Chap.ReverseCHAPName);
    case kReverseChapSecretQuestion: return TakeSecret(Data.ReverseCHAPSecret, Entry.Chap.ReverseCHAPSecret);
    case kTargetNameQuestion: return ChangeTargetName(Data, Settings);
    case kBootLunQuestion: {
      const auto Lun = ParseLunText(FieldView(Data.BootLun));
      // Returns on a bad text, so the dereference below always finds a value.
      TRY(RequireOrComplain(Lun.has_value(), kBadLun));
      std::ranges::copy(*Lun, Settings.BootLun);
      return EFI_SUCCESS;
    }
    case kIsidQuestion: return ChangeIsid(Data, Settings);
    default: return EFI_SUCCESS;
  }
}

// The check boxes, the port and the CHAP type have no callbacks, so they are taken from the browser's data here.
// Nothing of the entry changes unless the variables are written.
EFI_STATUS SavePort(ISCSI_CONFIG_IFR_NVDATA& Data, IscsiPortFormEntry& Entry) {
  IscsiPortSettings Settings = Entry.Settings;
  IscsiChapSettings Chap = Entry.Chap;
  // Declared before the first check, so the copied secrets are wiped on a refusal as well as on
  // success.
  const Finally Wipe([&] { WipeBytes(BytesOf(Chap)); });
  Settings.Enabled = Data.Enabled != 0;
  Settings.InitiatorByDhcp = Data.InitiatorByDhcp != 0;
  Settings.TargetByDhcp = Data.TargetByDhcp != 0;
  Settings.TargetPort = Data.TargetPort != 0 ? Data.TargetPort : kIscsiDefaultTargetPort;
  Chap.CHAPType = Data.CHAPType;
  // A disabled port is saved unchecked, so half-finished settings can be kept.
  if (Settings.Enabled) {
    TRY(CheckAddresses(Settings));
    TRY(CheckTarget(Settings));
    TRY(CheckChap(Chap));
  }
  // The variables come first. If the write fails, the entry still holds the settings from before.
  if (const EFI_STATUS Status = WritePortVariables(Entry.Port, Settings, Chap); EFI_ERROR(Status))
    return PopupComplaint(kNotSaved, Status);
  Entry.Settings = Settings;
  Entry.Chap = Chap;
  // A port typed as 0 has become the default by now, and the field must show it.
  Data.TargetPort = Settings.TargetPort;
  return EFI_SUCCESS;
}
