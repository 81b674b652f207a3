// Numbers as they are typed on a command line.
#pragma once

#include "lib/base/Strings.h"

struct NumberForm {
  bool AsHex = false;        // Hexadecimal even without "0x".
  bool StopAtBlank = false;  // What follows a blank is not looked at.
  bool AllowColons = false;  // For times of day; only the syntax check knows it.
  bool NoBareHex = false;    // Where a word such as "face" must not pass for a number.
};
inline constexpr NumberForm kDecimalUnlessPrefixed{.NoBareHex = true};
inline constexpr NumberForm kHexadecimal{.AsHex = true};

inline bool IsHexDigitChar(CHAR16 Character) { return HexDigitValue(Character).has_value(); }

// A "-", a "0x" and digits, each of them optional.
bool CheckNumberSyntax(TextView Number, NumberForm Form = {});

// Text that is no decimal number is tried as hexadecimal, so "1F" is 31. A negative number converts as 0. Anything
// else is EFI_INVALID_PARAMETER, and a value beyond 64 bits EFI_DEVICE_ERROR.
Result<UINT64> ParseUint64Text(TextView Number, NumberForm Form = {});

// Stops at a blank; MAX_UINTN when the text does not convert.
UINTN ParseUintnText(TextView Number);

inline bool IsNumberText(TextView Number, NumberForm Form = {}) { return ParseUint64Text(Number, Form).has_value(); }
