// Facts about IP addresses, and their strict reading from text. An IPv4 address in a UINT32 is in host order.
#pragma once

#include <array>

#include "lib/base/Endian.h"
#include "lib/base/Format.h"
#include "lib/base/Function.h"

inline constexpr UINT32 kIp4Broadcast = 0xFFFF'FFFF;
inline constexpr UINT8 kIp4AddressBits = 32;
inline constexpr UINT8 kNotAMask = kIp4AddressBits + 1;

constexpr UINT32 ToHostOrder(const EFI_IPv4_ADDRESS& Address) { return std::bit_cast<BigEndian<UINT32>>(Address); }
constexpr EFI_IPv4_ADDRESS ToIpv4Address(UINT32 Address) {
  return std::bit_cast<EFI_IPv4_ADDRESS>(BigEndian<UINT32>(Address));
}

// The netmask of each prefix length.
inline constexpr auto IPV4_MASK_TABLE = [] {
  std::array<UINT32, kIp4AddressBits + 1> Masks{};
  for (UINTN Length = 1; Length < Masks.size(); ++Length)
    Masks[Length] = MAX_UINT32 << (kIp4AddressBits - Length);
  return Masks;
}();

// D is multicast.
enum class Ipv4Class : UINT8 { A = 1, B, C, D, E };

// The class is told by the number of leading ones.
constexpr Ipv4Class ClassifyIpv4Address(UINT32 Address) {
  const int Class = std::countl_one(Address) + 1;
  return Class < static_cast<int>(Ipv4Class::E) ? static_cast<Ipv4Class>(Class) : Ipv4Class::E;
}

// kNotAMask when the ones are not contiguous.
constexpr UINT8 MaskPrefixLength(UINT32 NetMask) {
  const int Length = std::countl_one(NetMask);
  return IPV4_MASK_TABLE[Length] == NetMask ? Length : kNotAMask;
}

// Whether Address names one host, not the subnet or its broadcast. NetMask must not be zero.
bool IsIpv4UnicastOnSubnet(UINT32 Address, UINT32 NetMask);

// Anything but an address from the first character to the last is EFI_INVALID_PARAMETER.
Result<EFI_IPv4_ADDRESS> ParseWholeIpv4String(TextView Address);
Result<EFI_IPv6_ADDRESS> ParseWholeIpv6String(TextView Address);

// The shortest and longest texts of an address, without a terminator.
inline constexpr UINT8 kShortestAddressText = sizeof("0.0.0.0") - 1;
inline constexpr UINT8 kLongestAddressText = sizeof("255.255.255.255") - 1;

// An address as a form field or a stored setting holds it: four decimal parts of at most 255 between full stops, a
// part left empty counting as 0. Anything else is EFI_INVALID_PARAMETER.
template <class Char>
Result<EFI_IPv4_ADDRESS> ParseIpv4Field(std::basic_string_view<Char> Typed);
// "192.168.0.1", cut to what Field holds.
TextView FormatIpv4Field(const EFI_IPv4_ADDRESS& Address, std::span<CHAR16> Field);

// A field's address in host order when it reads and IsSound holds of it; or else the complaint in a box, and
// EFI_INVALID_PARAMETER.
Result<UINT32> ReadAddressField(TextView Typed, FunctionRef<bool(UINT32)> IsSound, TextView Complaint);

bool HasIpv6LinkLocalPrefix(const EFI_IPv6_ADDRESS& Address);
constexpr bool IsIpv6AllZero(const EFI_IPv6_ADDRESS& Address) { return Address == EFI_IPv6_ADDRESS{}; }
