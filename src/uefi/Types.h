// The data types that every UEFI interface is written in (UEFI 2.3.1).
#pragma once

#include <cstddef>
#include <cstdint>

using UINT8 = std::uint8_t;
using UINT16 = std::uint16_t;
using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;
using UINTN = UINT64;
using INT8 = std::int8_t;
using INT16 = std::int16_t;
using INT32 = std::int32_t;
using INT64 = std::int64_t;
using INTN = INT64;
using CHAR8 = char;
using CHAR16 = char16_t;

// Not `bool`, because other firmware may hand over any byte. Inside an image, use `bool`.
using BOOLEAN = UINT8;
inline constexpr BOOLEAN FALSE = 0;
inline constexpr BOOLEAN TRUE = 1;

inline constexpr UINT8 MAX_UINT8 = 0xFF;
inline constexpr UINT16 MAX_UINT16 = 0xFFFF;
inline constexpr UINT32 MAX_UINT32 = 0xFFFF'FFFF;
inline constexpr UINT64 MAX_UINT64 = ~UINT64{0};
inline constexpr UINTN MAX_UINTN = MAX_UINT64;

using EFI_HANDLE = void*;
using EFI_EVENT = void*;
using EFI_TPL = UINTN;
using EFI_LBA = UINT64;
using EFI_PHYSICAL_ADDRESS = UINT64;
using EFI_VIRTUAL_ADDRESS = UINT64;
using EFI_HII_HANDLE = void*;
using EFI_STRING_ID = UINT16;

// Packed, so that a GUID inside a device path or an opcode can be passed by reference wherever it lies.
struct [[gnu::packed]] EFI_GUID {
  UINT32 Data1;
  UINT16 Data2;
  UINT16 Data3;
  UINT8 Data4[8];

  constexpr bool operator==(const EFI_GUID&) const = default;
};
static_assert(sizeof(EFI_GUID) == 16);

// A GUID in its registry form: "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid. Any other form does not compile.
consteval EFI_GUID operator""_guid(const char* Text, std::size_t Length) {
  if (Length != 36 || Text[8] != '-' || Text[13] != '-' || Text[18] != '-' || Text[23] != '-')
    __builtin_trap();
  const auto Hex = [Text](int Start, int Digits) {
    UINT32 Value = 0;
    for (int Index = Start; Index < Start + Digits; ++Index) {
      const char Digit = Text[Index];
      if ((Digit < '0' || Digit > '9') && (Digit < 'A' || Digit > 'F'))
        __builtin_trap();
      Value = Value << 4 | (Digit <= '9' ? Digit - '0' : Digit - 'A' + 10);
    }
    return Value;
  };
  EFI_GUID Guid{Hex(0, 8), static_cast<UINT16>(Hex(9, 4)), static_cast<UINT16>(Hex(14, 4)), {}};
  for (int Index = 0; Index < 8; ++Index)
    Guid.Data4[Index] = Hex((Index < 2 ? 19 : 20) + 2 * Index, 2);
  return Guid;
}

// A four-letter record or table signature, first letter in the lowest byte.
consteval UINT32 SIGNATURE_32(const char (&Letters)[5]) {
  return Letters[0] | Letters[1] << 8 | Letters[2] << 16 | Letters[3] << 24;
}

struct EFI_TIME {
  UINT16 Year;
  UINT8 Month;
  UINT8 Day;
  UINT8 Hour;
  UINT8 Minute;
  UINT8 Second;
  UINT8 Pad1;
  UINT32 Nanosecond;
  INT16 TimeZone;
  UINT8 Daylight;
  UINT8 Pad2;
};
static_assert(sizeof(EFI_TIME) == 16);

inline constexpr INT16 EFI_UNSPECIFIED_TIMEZONE = 0x07FF;
inline constexpr UINT8 EFI_TIME_ADJUST_DAYLIGHT = 0x01;
inline constexpr UINT8 EFI_TIME_IN_DAYLIGHT = 0x02;

struct EFI_MAC_ADDRESS {
  UINT8 Addr[32];

  constexpr bool operator==(const EFI_MAC_ADDRESS&) const = default;
};

struct EFI_IPv4_ADDRESS {
  UINT8 Addr[4];

  constexpr bool operator==(const EFI_IPv4_ADDRESS&) const = default;
};

struct EFI_IPv6_ADDRESS {
  UINT8 Addr[16];

  constexpr bool operator==(const EFI_IPv6_ADDRESS&) const = default;
};

union EFI_IP_ADDRESS {
  UINT32 Addr[4];
  EFI_IPv4_ADDRESS v4;
  EFI_IPv6_ADDRESS v6;
};

struct LIST_ENTRY {
  LIST_ENTRY* ForwardLink;
  LIST_ENTRY* BackLink;
};

// The head of every device path node; uefi/DevicePath.h has the nodes.
struct [[gnu::packed]] EFI_DEVICE_PATH_PROTOCOL {
  static constexpr EFI_GUID Guid = "09576E91-6D3F-11D2-8E39-00A0C969723B"_guid;

  UINT8 Type;
  UINT8 SubType;
  UINT16 Length;
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4);
