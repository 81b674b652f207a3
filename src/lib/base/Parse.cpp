// The parsers all stand on one reader of digits, which is the only one to deal with overflow.
#include "lib/base/Parse.h"

#include <bit>

namespace {

template <class Char>
Result<UINT64> TakeDigits(std::basic_string_view<Char>& Rest, UINT8 Radix) {
  const UINTN Length = Rest.size();
  UINT64 Value = 0;
  bool Overflow = false;
  for (; !Rest.empty(); Rest.remove_prefix(1)) {
    const UINT8 Digit = HexDigitValue(Rest.front()).value_or(Radix);
    if (Digit >= Radix)
      break;
    Overflow |= __builtin_mul_overflow(Value, Radix, &Value) || __builtin_add_overflow(Value, Digit, &Value);
  }
  if (Rest.size() == Length)
    return Failure(EFI_INVALID_PARAMETER);
  if (Overflow)
    return Failure(EFI_UNSUPPORTED);
  return Value;
}

template <class Char>
UINT64 ReadLeniently(std::basic_string_view<Char> Number, UINT8 Radix) {
  while (!Number.empty() && IsBlank(Number.front()))
    Number.remove_prefix(1);
  const UINTN Zeros = Number.find_first_not_of('0');
  if (Radix == 16 && Zeros > 0 && Zeros < Number.size() && ToUpper(Number[Zeros]) == 'X')
    Number.remove_prefix(Zeros + 1);
  const auto Value = TakeDigits(Number, Radix);
  return Value.value_or(StatusOf(Value) == EFI_UNSUPPORTED ? MAX_UINT64 : 0);
}

Result<UINT64> TakeAtMost(TextView& Rest, UINT8 Radix, UINT64 Largest) {
  const auto Value = TakeDigits(Rest, Radix);
  if (!Value || *Value > Largest)
    return Failure(EFI_UNSUPPORTED);
  return Value;
}

template <class AddressType>
Result<ParsedAddress<AddressType>> WithPrefixLength(const AddressType& Address, TextView Rest) {
  std::optional<UINT8> PrefixLength;
  if (TakePrefix(Rest, u"/"))
    PrefixLength = TRY(TakeAtMost(Rest, 10, 8 * sizeof Address));
  return ParsedAddress<AddressType>{Address, PrefixLength, Rest};
}

// Reads the groups on one side of a "::" and returns the number of bytes that they fill.
Result<UINTN> TakeIpv6Groups(TextView& Rest, EFI_IPv6_ADDRESS& Address) {
  constexpr UINTN kGroupDigits = 4;
  UINTN Filled = 0;
  if (Rest.empty() || !HexDigitValue(Rest.front()))
    return Filled;
  do {
    const UINTN Before = Rest.size();
    const UINT16 Group = TRY(TakeAtMost(Rest, 16, MAX_UINT16));
    if (Before - Rest.size() > kGroupDigits || Filled == sizeof Address)
      return Failure(EFI_UNSUPPORTED);
    Address.Addr[Filled++] = Group >> 8;
    Address.Addr[Filled++] = Group;
  } while (!Rest.starts_with(u"::") && TakePrefix(Rest, u":"));
  return Filled;
}

}  // namespace

Result<UINT64> TakeNumber(TextView& Rest, UINT8 Radix) { return TakeDigits(Rest, Radix); }
Result<UINT64> TakeNumber(AsciiView& Rest, UINT8 Radix) { return TakeDigits(Rest, Radix); }

UINT64 PlatStrDecimalToUint64(TextView Number) { return ReadLeniently(Number, 10); }
UINT64 PlatStrHexToUint64(TextView Number) { return ReadLeniently(Number, 16); }

EFI_STATUS PlatStrHexToBytes(TextView Digits, ByteSpan Bytes) {
  if (Digits.size() != 2 * Bytes.size() ||
      !std::ranges::all_of(Digits, [](CHAR16 Digit) { return HexDigitValue(Digit).has_value(); }))
    return EFI_UNSUPPORTED;
  for (UINTN Index = 0; Index < Bytes.size(); ++Index)
    Bytes[Index] = *HexDigitValue(Digits[2 * Index]) << 4 | *HexDigitValue(Digits[2 * Index + 1]);
  return EFI_SUCCESS;
}

Result<EFI_GUID> PlatStrToGuid(TextView Registry) {
  EFI_GUID Guid;
  UINTN Offset = 0;
  for (const UINTN GroupSize : {4, 2, 2, 2, 6}) {
    if (Offset != 0 && !TakePrefix(Registry, u"-"))
      return Failure(EFI_UNSUPPORTED);
    TRY(PlatStrHexToBytes(Registry.substr(0, 2 * GroupSize), BytesOf(Guid).subspan(Offset, GroupSize)));
    Registry.remove_prefix(2 * GroupSize);
    Offset += GroupSize;
  }
  Guid.Data1 = std::byteswap(Guid.Data1);
  Guid.Data2 = std::byteswap(Guid.Data2);
  Guid.Data3 = std::byteswap(Guid.Data3);
  return Guid;
}

Result<ParsedAddress<EFI_IPv4_ADDRESS>> PlatStrToIpv4(TextView Rest) {
  EFI_IPv4_ADDRESS Address;
  for (UINT8& Byte : Address.Addr) {
    Byte = TRY(TakeAtMost(Rest, 10, MAX_UINT8));
    const bool Last = &Byte == std::end(Address.Addr) - 1;
    if (TakePrefix(Rest, u".") == Last)
      return Failure(EFI_UNSUPPORTED);
  }
  return WithPrefixLength(Address, Rest);
}

Result<ParsedAddress<EFI_IPv6_ADDRESS>> PlatStrToIpv6(TextView Rest) {
  EFI_IPv6_ADDRESS Address{}, Tail{};
  const UINTN HeadSize = TRY(TakeIpv6Groups(Rest, Address));
  if (TakePrefix(Rest, u"::")) {
    const UINTN TailSize = TRY(TakeIpv6Groups(Rest, Tail));
    if (HeadSize + TailSize >= sizeof Address || Rest.starts_with(u':'))
      return Failure(EFI_UNSUPPORTED);
    std::copy_n(Tail.Addr, TailSize, std::end(Address.Addr) - TailSize);
  } else if (HeadSize != sizeof Address) {
    return Failure(EFI_UNSUPPORTED);
  }
  return WithPrefixLength(Address, Rest);
}
