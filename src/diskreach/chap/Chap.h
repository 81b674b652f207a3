// The arithmetic of CHAP as iSCSI uses it (RFC 1994, RFC 3720 11.1.4): answers, challenges, and their hex form.
#pragma once

#include <string_view>

#include "diskreach/chap/Md5.h"

// The longest hex value that a "0x" text of a challenge or an answer may hold, as iSCSI bounds it.
inline constexpr UINTN kChapMostChallenge = 1024;
// "0x", two digits for each of 16 bytes, and a NUL.
inline constexpr UINTN kChapValueTextSize = 2 + 2 * kMd5DigestSize + 1;

// MD5 over the identifier as one byte, the secret and the challenge. A secret of ten bytes or fewer is refused with
// EFI_PROTOCOL_ERROR.
Result<Md5Digest> ComputeChapDigest(UINT32 Identifier, ConstByteSpan Secret, ConstByteSpan Challenge);

// "0x" and upper-case digits, then a NUL. A buffer of fewer than kChapValueTextSize bytes is EFI_BUFFER_TOO_SMALL,
// and Size then tells what it takes.
EFI_STATUS EncodeHexValue(const Md5Digest& Value, CHAR8* Output, UINTN& Size);

// Skips "0x" or "0X", then takes digits of either case. Every two digits make a byte, and a last odd one a byte of
// its own. Gives the number of bytes; nothing is written when it fails. A value without a digit, or with anything
// after them, is EFI_INVALID_PARAMETER: RFC 1994 has no empty challenge, and a value read in part would be answered
// wrongly. The base64 form of RFC 7143 ("0b") is EFI_UNSUPPORTED; a value that Output cannot hold is
// EFI_BUFFER_TOO_SMALL.
Result<UINTN> DecodeHexValue(std::string_view Text, ByteSpan Output);

// Our own challenge: from the platform's random number protocol where there is one, else from the clock.
void FillChapChallenge(ByteSpan Challenge);
