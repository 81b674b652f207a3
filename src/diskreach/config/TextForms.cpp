// Reading and writing the texts of the settings form and of the root path.
#include "diskreach/config/TextForms.h"

#include "lib/base/Parse.h"
#include "lib/base/Strings.h"

namespace {

constexpr UINTN kLunGroups = 4;
constexpr UINTN kDigitsInGroup = 4;
constexpr AsciiView kIscsiNamePrefix = "iqn.";

constexpr bool IsIscsiNameCharacter(CHAR8 Character) {
  return (Character >= 'a' && Character <= 'z') || (Character >= '0' && Character <= '9') || Character == ':' ||
         Character == '-' || Character == '.';
}

}  // namespace

template <class Char>
Result<IscsiLun> ParseLunText(std::basic_string_view<Char> Typed) {
  IscsiLun Lun{};
  for (UINTN Group = 0;; ++Group) {
    const UINTN End = Typed.find(Char('-'));
    const auto Digits = Typed.substr(0, End);
    if (Digits.empty() || Digits.size() > kDigitsInGroup)
      return Failure(EFI_INVALID_PARAMETER);
    UINT16 Value = 0;
    for (const Char Digit : Digits) {
      const auto Nibble = HexDigitValue(Digit);
      if (!Nibble)
        return Failure(EFI_INVALID_PARAMETER);
      Value = Value << 4 | *Nibble;
    }
    Lun[2 * Group] = Value >> 8;
    Lun[2 * Group + 1] = Value & 0xFF;
    if (End == Typed.npos)
      return Lun;
    if (Group + 1 == kLunGroups)
      return Failure(EFI_INVALID_PARAMETER);
    Typed.remove_prefix(End + 1);
  }
}
template Result<IscsiLun> ParseLunText(AsciiView);
template Result<IscsiLun> ParseLunText(TextView);

TextView FormatLunText(const IscsiLun& Lun, std::span<CHAR16> Field) {
  UINTN Groups = kLunGroups;
  while (Groups > 1 && Lun[2 * Groups - 2] == 0 && Lun[2 * Groups - 1] == 0)
    --Groups;
  UINTN Used = 0;
  for (UINTN Group = 0; Group < Groups && Used < Field.size(); ++Group)
    Used +=
        PlatFormatToBuffer(Field.subspan(Used), Group == 0 ? u"%X" : u"-%X", Lun[2 * Group] << 8 | Lun[2 * Group + 1])
            .size();
  return {Field.data(), Used};
}

TextView FormatIsidText(std::span<const UINT8, 6> Isid, std::span<CHAR16> Field) {
  return PlatFormatToBuffer(Field, u"%02X%02X%02X%02X%02X%02X", Isid[0], Isid[1], Isid[2], Isid[3], Isid[4], Isid[5]);
}

Text FormatPortName(ConstByteSpan Mac, UINT16 VlanId) {
  Text Name;
  for (UINTN Index = 0; Index < Mac.size(); ++Index)
    Name.AppendFormat(Index == 0 ? u"%02X" : u"-%02X", Mac[Index]);
  if (VlanId != 0)
    Name.AppendFormat(u"\\%04x", VlanId);
  return Name;
}

EFI_STATUS CheckIscsiName(std::span<CHAR8> Name) {
  for (CHAR8& Character : Name)
    Character = ToLower(Character);
  const AsciiView Lowered(Name.data(), Name.size());
  if (!Lowered.starts_with(kIscsiNamePrefix) || !std::ranges::all_of(Lowered, IsIscsiNameCharacter))
    return EFI_PROTOCOL_ERROR;
  return EFI_SUCCESS;
}

EFI_STATUS NarrowString(TextView Source, std::span<CHAR8> Destination) {
  if (Source.size() >= Destination.size())
    return EFI_BUFFER_TOO_SMALL;
  if (!std::ranges::all_of(Source, [](CHAR16 Character) { return Character < 0x100; }))
    return EFI_INVALID_PARAMETER;
  std::ranges::copy(Source, Destination.begin());
  Destination[Source.size()] = 0;
  return EFI_SUCCESS;
}

void WidenString(AsciiView Source, std::span<CHAR16> Destination) {
  if (Destination.empty())
    return;
  const UINTN Length = std::min(Source.size(), Destination.size() - 1);
  for (UINTN Index = 0; Index < Length; ++Index)
    Destination[Index] = static_cast<UINT8>(Source[Index]);
  Destination[Length] = 0;
}
