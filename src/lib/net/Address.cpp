// Checking and reading IP addresses.
#include "lib/net/Address.h"

#include "lib/base/Debug.h"
#include "lib/base/Parse.h"
#include "lib/base/Popup.h"

namespace {

template <class Address>
Result<Address> Whole(const Result<ParsedAddress<Address>>& Parsed) {
  if (!Parsed || Parsed->PrefixLength || !Parsed->Rest.empty())
    return Failure(EFI_INVALID_PARAMETER);
  return Parsed->Address;
}

}  // namespace

bool IsIpv4UnicastOnSubnet(UINT32 Address, UINT32 NetMask) {
  ASSERT(NetMask != 0);
  if (Address == 0 || Address == kIp4Broadcast)
    return false;
  // A point-to-point subnet has just its two hosts (RFC 3021).
  if (MaskPrefixLength(NetMask) == kIp4AddressBits - 1)
    return true;
  const UINT32 Host = Address & ~NetMask;
  return Host != 0 && Host != ~NetMask;
}

Result<EFI_IPv4_ADDRESS> ParseWholeIpv4String(TextView Address) { return Whole(PlatStrToIpv4(Address)); }
Result<EFI_IPv6_ADDRESS> ParseWholeIpv6String(TextView Address) { return Whole(PlatStrToIpv6(Address)); }

template <class Char>
Result<EFI_IPv4_ADDRESS> ParseIpv4Field(std::basic_string_view<Char> Typed) {
  EFI_IPv4_ADDRESS Address{};
  UINTN Part = 0;
  for (const Char Character : Typed) {
    if (Character == '.' && ++Part < sizeof(Address))
      continue;
    if (!IsDigit(Character))
      return Failure(EFI_INVALID_PARAMETER);
    const UINT32 Number = Address.Addr[Part] * 10 + (Character - '0');
    if (Number > MAX_UINT8)
      return Failure(EFI_INVALID_PARAMETER);
    Address.Addr[Part] = Number;
  }
  if (Part != sizeof(Address) - 1)
    return Failure(EFI_INVALID_PARAMETER);
  return Address;
}
template Result<EFI_IPv4_ADDRESS> ParseIpv4Field(AsciiView);
template Result<EFI_IPv4_ADDRESS> ParseIpv4Field(TextView);

TextView FormatIpv4Field(const EFI_IPv4_ADDRESS& Address, std::span<CHAR16> Field) {
  return PlatFormatToBuffer(Field, u"%d.%d.%d.%d", Address.Addr[0], Address.Addr[1], Address.Addr[2], Address.Addr[3]);
}

Result<UINT32> ReadAddressField(TextView Typed, FunctionRef<bool(UINT32)> IsSound, TextView Complaint) {
  const Result<EFI_IPv4_ADDRESS> Address = ParseIpv4Field(Typed);
  TRY(RequireOrComplain(Address && IsSound(ToHostOrder(*Address)), Complaint));
  return ToHostOrder(*Address);
}

bool HasIpv6LinkLocalPrefix(const EFI_IPv6_ADDRESS& Address) {
  static constexpr UINT8 kPrefix[8] = {0xFE, 0x80};
  return PlatMemCompare(Address.Addr, kPrefix, sizeof(kPrefix)) == 0;
}
