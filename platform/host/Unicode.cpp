// Between the firmware's UCS-2 and the host's UTF-8.
#include "platform/host/Unicode.h"

#include <bit>

namespace {

constexpr char Continuation(unsigned Bits) { return static_cast<char>(0x80 | (Bits & 0x3F)); }
constexpr bool IsContinuation(char Byte) { return (Byte & 0xC0) == 0x80; }

char16_t TakeCharacter(std::string_view& Narrow) {
  const unsigned char Lead = Narrow.front();
  Narrow.remove_prefix(1);
  const int Length = std::countl_one(Lead);
  if (Length == 0)
    return Lead;

  char32_t Character = Lead & (0x7F >> Length);
  for (int Taken = 1; Taken < Length; ++Taken) {
    if (Narrow.empty() || !IsContinuation(Narrow.front()))
      return kReplacementCharacter;
    Character = Character << 6 | (Narrow.front() & 0x3F);
    Narrow.remove_prefix(1);
  }
  const bool Shortest = (Length == 2 && Character >= 0x80) || (Length == 3 && Character >= 0x800);
  return Shortest ? Character : kReplacementCharacter;
}

}  // namespace

std::string ToUtf8(std::u16string_view Wide) {
  std::string Narrow;
  Narrow.reserve(Wide.size());
  for (const char16_t Unit : Wide) {
    if (Unit < 0x80)
      Narrow += static_cast<char>(Unit);
    else if (Unit < 0x800)
      Narrow += {static_cast<char>(0xC0 | Unit >> 6), Continuation(Unit)};
    else
      Narrow += {static_cast<char>(0xE0 | Unit >> 12), Continuation(Unit >> 6), Continuation(Unit)};
  }
  return Narrow;
}

std::u16string ToUcs2(std::string_view Narrow) {
  std::u16string Wide;
  Wide.reserve(Narrow.size());
  while (!Narrow.empty())
    Wide += TakeCharacter(Narrow);
  return Wide;
}
