// The texts in which a port's settings are typed and shown, and the rule that an iSCSI name must follow.
#pragma once

#include <array>

#include "lib/base/Text.h"

using IscsiLun = std::array<UINT8, 8>;

// Room for the longest text of each, with its terminator.
inline constexpr UINTN kLunTextSize = 21;
inline constexpr UINTN kIsidTextSize = 13;

// Up to four groups of one to four hexadecimal digits between "-", each a big-endian 16-bit part of the LUN, those
// left out 0. "4186-9" is 41 86 00 09 00 00 00 00.
template <class Char>
Result<IscsiLun> ParseLunText(std::basic_string_view<Char> Typed);
// The shortest text that reads back as the same LUN: "4186-9", and "0" for LUN 0.
TextView FormatLunText(const IscsiLun& Lun, std::span<CHAR16> Field);

// Twelve upper-case hexadecimal digits.
TextView FormatIsidText(std::span<const UINT8, 6> Isid, std::span<CHAR16> Field);

// The name of a port's variables: "52-54-00-12-34-56", and "52-54-00-12-34-56\0005" on VLAN 5.
Text FormatPortName(ConstByteSpan Mac, UINT16 VlanId);

// Lowers the name's capitals in place, then insists on "iqn.", at least four characters, and only a to z, 0 to 9,
// ":", "-" and ".". EFI_PROTOCOL_ERROR otherwise.
EFI_STATUS CheckIscsiName(std::span<CHAR8> Name);

// Copies and terminates. A character of 0x100 or above is EFI_INVALID_PARAMETER, and a text without room
// EFI_BUFFER_TOO_SMALL; either leaves Destination as it was.
EFI_STATUS NarrowString(TextView Source, std::span<CHAR8> Destination);
// Copies as much as fits, and terminates.
void WidenString(AsciiView Source, std::span<CHAR16> Destination);
