// Between the firmware's UCS-2 and the host's UTF-8.
#pragma once

#include <string>
#include <string_view>

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

// Every code unit is encoded on its own, so that any name comes back from ToUcs2 unchanged.
std::string ToUtf8(std::u16string_view Wide);

// A malformed sequence, or a character that UCS-2 lacks, becomes kReplacementCharacter.
std::u16string ToUcs2(std::string_view Narrow);
