// CHAP's answer digest, the hex values that carry challenges and answers, and our own challenges.
#include "diskreach/chap/Chap.h"

#include <algorithm>

#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "lib/net/Random.h"
#include "uefi/protocol/Rng.h"

namespace {

constexpr UINTN kLeastSecret = 11;

}  // namespace

Result<Md5Digest> ComputeChapDigest(UINT32 Identifier, ConstByteSpan Secret, ConstByteSpan Challenge) {
  if (Secret.size() < kLeastSecret)
    return Failure(EFI_PROTOCOL_ERROR);
  const auto Id = static_cast<UINT8>(Identifier);
  Md5 Context;
  Context.Update({&Id, 1});
  Context.Update(Secret);
  Context.Update(Challenge);
  return Context.Finish();
}

EFI_STATUS EncodeHexValue(const Md5Digest& Value, CHAR8* Output, UINTN& Size) {
  if (Output == nullptr || Size < kChapValueTextSize) {
    Size = kChapValueTextSize;
    return EFI_BUFFER_TOO_SMALL;
  }
  constexpr char kDigits[] = "0123456789ABCDEF";
  CHAR8* Next = Output;
  *Next++ = '0';
  *Next++ = 'x';
  for (const UINT8 Byte : Value) {
    *Next++ = kDigits[Byte >> 4];
    *Next++ = kDigits[Byte & 0x0F];
  }
  *Next = '\0';
  Size = kChapValueTextSize;
  return EFI_SUCCESS;
}

Result<UINTN> DecodeHexValue(std::string_view Text, ByteSpan Output) {
  if (Text.starts_with("0b") || Text.starts_with("0B"))
    return Failure(EFI_UNSUPPORTED);
  if (Text.starts_with("0x") || Text.starts_with("0X"))
    Text.remove_prefix(2);
  const UINTN Digits = Text.size();
  if (Digits == 0 || !std::ranges::all_of(Text, [](char Digit) { return HexDigitValue(Digit).has_value(); }))
    return Failure(EFI_INVALID_PARAMETER);
  const UINTN Length = (Digits + 1) / 2;
  if (Length > Output.size())
    return Failure(EFI_BUFFER_TOO_SMALL);
  for (UINTN Index = 0; Index < Digits; ++Index) {
    const UINT8 Nibble = *HexDigitValue(Text[Index]);
    if (Index % 2 == 0)
      Output[Index / 2] = Nibble;
    else
      Output[Index / 2] = static_cast<UINT8>(Output[Index / 2] << 4 | Nibble);
  }
  return Length;
}

// The clock's generator is seeded afresh for every byte, so that one byte does not give away the next.
void FillChapChallenge(ByteSpan Challenge) {
  if (const auto Generator = LocateProtocol<EFI_RNG_PROTOCOL>();
      Generator && !EFI_ERROR((*Generator)->GetRNG(*Generator, nullptr, Challenge.size(), Challenge.data())))
    return;
  for (UINT8& Byte : Challenge)
    Byte = static_cast<UINT8>(NextRandom(SeedFromClock()));
}
