// Looking at text without owning it: characters, pieces and bounded copies. Parse.h reads values out of it.
#pragma once

#include <algorithm>
#include <optional>

#include "lib/base/Format.h"

constexpr bool IsDigit(CHAR16 Character) { return Character >= u'0' && Character <= u'9'; }
constexpr bool IsBlank(CHAR16 Character) { return Character == u' ' || Character == u'\t'; }

// These know the ASCII letters only; the collation protocol knows more.
template <class Char>
constexpr Char ToUpper(Char Character) {
  return Character >= 'a' && Character <= 'z' ? Character - ('a' - 'A') : Character;
}
template <class Char>
constexpr Char ToLower(Char Character) {
  return Character >= 'A' && Character <= 'Z' ? Character + ('a' - 'A') : Character;
}
bool EqualIgnoringCase(TextView First, TextView Second);
bool EqualIgnoringCase(AsciiView First, AsciiView Second);

constexpr std::optional<UINT8> HexDigitValue(CHAR16 Character) {
  if (IsDigit(Character))
    return Character - u'0';
  if (const CHAR16 Upper = ToUpper(Character); Upper >= u'A' && Upper <= u'F')
    return Upper - u'A' + 10;
  return std::nullopt;
}

// A string that may lack its terminator, as far as it goes within Capacity characters. nullptr is empty.
template <class Char>
constexpr std::basic_string_view<Char> BoundedView(const Char* String, UINTN Capacity = PcdMaximumUnicodeStringLength) {
  UINTN Length = 0;
  while (String != nullptr && Length < Capacity && String[Length] != 0)
    ++Length;
  return {String, Length};
}

// The text in a fixed-size field of a record.
template <class Char, UINTN Capacity>
constexpr std::basic_string_view<Char> FieldView(const Char (&Field)[Capacity]) {
  return BoundedView(Field, Capacity);
}

// Without leading and trailing blanks and tabs.
TextView Trim(TextView Padded);

// Removes the spaces that Rest begins with.
constexpr void SkipSpaces(TextView& Rest) { Rest.remove_prefix(std::min(Rest.find_first_not_of(u' '), Rest.size())); }

// Removes the piece before the first separator from Rest, with the separator, and returns it.
template <class Char>
constexpr std::basic_string_view<Char> TakeUntil(std::basic_string_view<Char>& Rest,
                                                 std::type_identity_t<Char> Separator) {
  const auto Piece = Rest.substr(0, Rest.find(Separator));
  Rest.remove_prefix(std::min(Piece.size() + 1, Rest.size()));
  return Piece;
}

// Removes Prefix from Rest, if Rest begins with it.
template <class Char>
constexpr bool TakePrefix(std::basic_string_view<Char>& Rest,
                          std::type_identity_t<std::basic_string_view<Char>> Prefix) {
  const bool Found = Rest.starts_with(Prefix);
  Rest.remove_prefix(Found ? Prefix.size() : 0);
  return Found;
}

// The text inside a pair of double quotes that encloses it all, or the text as it is.
constexpr TextView WithoutEnclosingQuotes(TextView Quoted) {
  const bool Enclosed = Quoted.size() > 1 && Quoted.starts_with(u'"') && Quoted.ends_with(u'"');
  return Enclosed ? Quoted.substr(1, Quoted.size() - 2) : Quoted;
}

// Copies and terminates, or answers EFI_BUFFER_TOO_SMALL and copies nothing.
EFI_STATUS PlatAsciiStrCopyS(std::span<CHAR8> Destination, AsciiView Source);
