// The package lists of the HII database, and the blocks that string packages are made of (UEFI 33.3).
#pragma once

#include "uefi/Types.h"

struct [[gnu::packed]] EFI_HII_PACKAGE_LIST_HEADER {
  EFI_GUID PackageListGuid;
  UINT32 PackageLength;  // of the whole list, this header and the end package included
};
static_assert(sizeof(EFI_HII_PACKAGE_LIST_HEADER) == 20);

struct [[gnu::packed]] EFI_HII_PACKAGE_HEADER {
  static constexpr UINT32 kMaxLength = 0xFF'FFFF;

  UINT32 LengthAndType;  // the length, which includes this header, is the low 24 bits

  static constexpr EFI_HII_PACKAGE_HEADER Of(UINT8 Type, UINTN Length) {
    return {UINT32{Type} << 24 | static_cast<UINT32>(Length & kMaxLength)};
  }
  constexpr UINT32 Length() const { return LengthAndType & kMaxLength; }
  constexpr UINT8 Type() const { return LengthAndType >> 24; }
};
static_assert(sizeof(EFI_HII_PACKAGE_HEADER) == 4);

inline constexpr UINT8 EFI_HII_PACKAGE_TYPE_ALL = 0x00;
inline constexpr UINT8 EFI_HII_PACKAGE_TYPE_GUID = 0x01;
inline constexpr UINT8 EFI_HII_PACKAGE_FORMS = 0x02;
inline constexpr UINT8 EFI_HII_PACKAGE_STRINGS = 0x04;
inline constexpr UINT8 EFI_HII_PACKAGE_FONTS = 0x05;
inline constexpr UINT8 EFI_HII_PACKAGE_IMAGES = 0x06;
inline constexpr UINT8 EFI_HII_PACKAGE_SIMPLE_FONTS = 0x07;
inline constexpr UINT8 EFI_HII_PACKAGE_DEVICE_PATH = 0x08;
inline constexpr UINT8 EFI_HII_PACKAGE_KEYBOARD_LAYOUT = 0x09;
inline constexpr UINT8 EFI_HII_PACKAGE_ANIMATIONS = 0x0A;
inline constexpr UINT8 EFI_HII_PACKAGE_END = 0xDF;

struct [[gnu::packed]] EFI_HII_GUID_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  EFI_GUID Guid;
};
static_assert(sizeof(EFI_HII_GUID_PACKAGE_HDR) == 20);

// The language code follows, in ASCII and terminated; HdrSize includes it.
struct [[gnu::packed]] EFI_HII_STRING_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER Header;
  UINT32 HdrSize;
  UINT32 StringInfoOffset;  // of the first block, from the start of the package
  CHAR16 LanguageWindow[16];
  EFI_STRING_ID LanguageName;
};
static_assert(sizeof(EFI_HII_STRING_PACKAGE_HDR) == 46);

// A block opens with one of these bytes. Strings are numbered from 1 in the order of their blocks. A FONT block has a
// one-byte font number next, a STRINGS block then a UINT16 count, and every text is terminated.
inline constexpr UINT8 EFI_HII_SIBT_END = 0x00;
inline constexpr UINT8 EFI_HII_SIBT_STRING_SCSU = 0x10;
inline constexpr UINT8 EFI_HII_SIBT_STRING_SCSU_FONT = 0x11;
inline constexpr UINT8 EFI_HII_SIBT_STRINGS_SCSU = 0x12;
inline constexpr UINT8 EFI_HII_SIBT_STRINGS_SCSU_FONT = 0x13;
inline constexpr UINT8 EFI_HII_SIBT_STRING_UCS2 = 0x14;
inline constexpr UINT8 EFI_HII_SIBT_STRING_UCS2_FONT = 0x15;
inline constexpr UINT8 EFI_HII_SIBT_STRINGS_UCS2 = 0x16;
inline constexpr UINT8 EFI_HII_SIBT_STRINGS_UCS2_FONT = 0x17;
inline constexpr UINT8 EFI_HII_SIBT_DUPLICATE = 0x20;  // the id of the string to repeat
inline constexpr UINT8 EFI_HII_SIBT_SKIP2 = 0x21;      // a UINT16 count of unused ids
inline constexpr UINT8 EFI_HII_SIBT_SKIP1 = 0x22;      // a UINT8 count of unused ids
inline constexpr UINT8 EFI_HII_SIBT_EXT1 = 0x30;       // a second type byte, then the block's length in 1, 2 or 4 bytes
inline constexpr UINT8 EFI_HII_SIBT_EXT2 = 0x31;
inline constexpr UINT8 EFI_HII_SIBT_EXT4 = 0x32;
inline constexpr UINT8 EFI_HII_SIBT_FONT = 0x40;  // as the second type byte

// Not characters: they say how many console cells each of the characters after them takes.
inline constexpr CHAR16 NARROW_CHAR = 0xFFF0;
inline constexpr CHAR16 WIDE_CHAR = 0xFFF1;
inline constexpr CHAR16 NON_BREAKING_CHAR = 0xFFF2;
