// Numbers, GUIDs and addresses read out of text.
#pragma once

#include "lib/base/Strings.h"

// Removes the digits of radix 10 or 16 that Rest begins with and returns their value. No digit is
// EFI_INVALID_PARAMETER; a value beyond 64 bits is EFI_UNSUPPORTED.
Result<UINT64> TakeNumber(TextView& Rest, UINT8 Radix);
Result<UINT64> TakeNumber(AsciiView& Rest, UINT8 Radix);

// The lenient forms skip leading blanks and tabs, and for hexadecimal a "0x", and stop at the first character
// that is no digit. No digit gives 0, and too many give the largest value.
UINT64 PlatStrDecimalToUint64(TextView Number);
UINT64 PlatStrHexToUint64(TextView Number);

// Text of the wrong form is EFI_UNSUPPORTED to all that follow.

// Exactly two digits for each byte.
EFI_STATUS PlatStrHexToBytes(TextView Digits, ByteSpan Bytes);

// The 36 characters of the registry form; what follows them is not looked at.
Result<EFI_GUID> PlatStrToGuid(TextView Registry);

template <class AddressType>
struct ParsedAddress {
  AddressType Address;
  std::optional<UINT8> PrefixLength;  // After a "/".
  TextView Rest;
};
Result<ParsedAddress<EFI_IPv4_ADDRESS>> PlatStrToIpv4(TextView Rest);
Result<ParsedAddress<EFI_IPv6_ADDRESS>> PlatStrToIpv6(TextView Rest);
