// Unicode collation for English (UEFI 21.1).
#include "platform/host/devices/Collation.h"

#include <string_view>

#include "uefi/protocol/UnicodeCollation.h"

namespace {

using Protocol = EFI_UNICODE_COLLATION_PROTOCOL;

// The distance is 0x20, and it holds for the accented letters as well as for ASCII: À is 0xC0 and
// à is 0xE0.
constexpr CHAR16 kCaseDistance = u'a' - u'A';

// The multiplication sign, 0xD7, lies in the middle of the accented capitals but is no letter.
// Leaving it out here also keeps the division sign, 0xF7, from being converted, because
// ToUpperCase asks this function about the character 0x20 lower.
constexpr bool IsUpperCase(CHAR16 Character) {
  return (Character >= u'A' && Character <= u'Z') || (Character >= u'À' && Character <= u'Þ' && Character != u'×');
}

CHAR16 ToLowerCase(CHAR16 Character) { return IsUpperCase(Character) ? Character + kCaseDistance : Character; }

INTN StriColl(Protocol*, const CHAR16* First, const CHAR16* Second) {
  // Only First is tested for its end. If Second is the shorter one, its terminator differs from
  // the character in First and stops the loop, so neither string is read beyond its end.
  while (*First != 0 && ToUpperCase(*First) == ToUpperCase(*Second)) {
    ++First;
    ++Second;
  }
  // The operands are promoted to int before the subtraction, so the result can be negative: "abc"
  // against "ABD" gives 'C' - 'D', which is -1.
  return ToUpperCase(*First) - ToUpperCase(*Second);
}

// Set is what stands between the brackets: characters, and ranges such as "a-z".
bool IsInSet(CHAR16 Upper, std::u16string_view Set) {
  while (!Set.empty()) {
    // Last is the index of the range's upper end, or 0 for a single character, which is then a
    // range of itself. For "a-z" it is 2 and three characters are consumed below; the "-" in a
    // trailing "a-" is an ordinary character.
    const size_t Last = Set.size() >= 3 && Set[1] == u'-' ? 2 : 0;
    if (Upper >= ToUpperCase(Set.front()) && Upper <= ToUpperCase(Set[Last]))
      return true;
    Set.remove_prefix(Last + 1);
  }
  return false;
}

// The length of the pattern's first element if that matches the character, or else 0.
size_t MatchElement(CHAR16 Character, std::u16string_view Pattern) {
  const CHAR16 Upper = ToUpperCase(Character);
  if (!Pattern.starts_with(u'['))
    return !Pattern.empty() && (Pattern.front() == u'?' || ToUpperCase(Pattern.front()) == Upper);
  // A "[" that is never closed matches nothing, and neither does "[]", whose set is empty.
  const size_t Close = Pattern.find(u']');
  // For "[a-c]x" Close is 4, the set is "a-c", and a match returns 5, which leaves "x" to the
  // caller.
  return Close != Pattern.npos && IsInSet(Upper, Pattern.substr(1, Close - 1)) ? Close + 1 : 0;
}

// Only the latest "*" is ever given more to match, so no pattern takes exponential time.
BOOLEAN MetaiMatch(Protocol*, const CHAR16* String, const CHAR16* WholePattern) {
  std::u16string_view Pattern = WholePattern;
  std::u16string_view AfterStar;
  const CHAR16* StarEnd = nullptr;
  // Take "*bd" against "abcbd". The star first matches nothing; "a" fails against "b", so the star
  // takes it. Then "b" matches but "c" fails against "d", so matching resumes with "bd" at that
  // "c", and so on until the final "bd" fits.
  while (*String != 0) {
    if (Pattern.starts_with(u'*')) {
      Pattern.remove_prefix(1);
      AfterStar = Pattern;
      StarEnd = String;
    } else if (const size_t Length = MatchElement(*String, Pattern)) {
      Pattern.remove_prefix(Length);
      ++String;
    } else if (StarEnd != nullptr) {
      // The latest star takes one character more, and the rest of the pattern is tried again from
      // the character after that.
      Pattern = AfterStar;
      String = ++StarEnd;
    } else {
      return FALSE;
    }
  }
  // Once the string is used up, what is left of the pattern can only match if it consists of
  // stars, or of nothing.
  return Pattern.find_first_not_of(u'*') == Pattern.npos;
}

template <CHAR16 (*Convert)(CHAR16)>
void ConvertCase(Protocol*, CHAR16* String) {
  for (; *String != 0; ++String)
    *String = Convert(*String);
}

// String needs room for FatSize characters and the terminator.
void FatToStr(Protocol*, UINTN FatSize, const CHAR8* Fat, CHAR16* String) {
  // The cast to an unsigned byte keeps a value such as 0xE9 from being sign-extended to 0xFFE9.
  for (; FatSize != 0 && *Fat != 0; --FatSize)
    *String++ = static_cast<UINT8>(*Fat++);
  *String = 0;
}

// Writes at most FatSize bytes and adds no terminator. The result is TRUE when a character had to
// be replaced: "a.b+c" becomes "AB_C" and returns TRUE.
BOOLEAN StrToFat(Protocol*, const CHAR16* String, UINTN FatSize, CHAR8* Fat) {
  constexpr std::u16string_view kShortNameCharacters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$%'-_@~`!(){}^#&";
  bool NeedsLongName = false;
  for (; FatSize != 0 && *String != 0; ++String) {
    // Dots and blanks are dropped without using up any of FatSize, and they don't count as
    // replaced.
    if (*String == u'.' || *String == u' ')
      continue;
    const CHAR16 Upper = ToUpperCase(*String);
    const bool Allowed = kShortNameCharacters.contains(Upper);
    NeedsLongName |= !Allowed;
    *Fat++ = Allowed ? static_cast<CHAR8>(Upper) : '_';
    --FatSize;
  }
  return NeedsLongName;
}

constexpr Protocol kEnglish{StriColl, MetaiMatch, ConvertCase<ToLowerCase>, ConvertCase<ToUpperCase>, FatToStr,
                            StrToFat, "en"};

}  // namespace

CHAR16 ToUpperCase(CHAR16 Character) {
  // For a character below 0x20 the subtraction wraps to a value near 0xFFFF, which is no capital,
  // so the character comes back unchanged.
  const CHAR16 Upper = Character - kCaseDistance;
  return IsUpperCase(Upper) ? Upper : Character;
}

EFI_STATUS Collation::Attach(EFI_SYSTEM_TABLE& System) {
  // A null handle asks the firmware to make a new one for the protocol.
  EFI_HANDLE Handle = nullptr;
  return System.BootServices->InstallProtocolInterface(&Handle, &Protocol::Guid, EFI_NATIVE_INTERFACE, &kEnglish);
}
