// Cell counts and line breaking.
#include "formwright/Glyphs.h"

#include "lib/base/Strings.h"

namespace {

// How the lines of an ordered list end.
constexpr CHAR16 kNarrowBreak[] = {NARROW_CHAR, u'\r', 0};

// What parts a line from the next; the pairs must come first.
constexpr TextView kSeparators[] = {u"\r\n", u"\n\r", u"\r", u"\n", u" "};

// What is left of Whole at the end of its first line.
Glyphs EndOfLine(Glyphs Whole, INTN Width) {
  std::optional<Glyphs> LastBlank;
  for (INTN Used = 0; !Whole.Characters.empty();) {
    const Glyphs Here = Whole;
    const CHAR16 Character = Here.Characters.front();
    if (Character == u'\r' || Character == u'\n')
      break;
    const INTN Cells = Whole.TakeFirst();
    // The first glyph passes however wide it is, and markers never overflow. With width 5, "ab
    // cdef" overflows at e and is cut at the blank, which stays in front of the rest for
    // CutLineToWidth to remove.
    if (Used > 0 && Cells > 0 && Used + Cells > Width)
      return LastBlank.value_or(Here);
    // A blank at the very start is no place to break, or the line would be empty.
    if (Used > 0 && Character == u' ')
      LastBlank = Here;
    Used += Cells;
  }
  return Whole;
}

}  // namespace

// Must not be called on an empty piece.
INTN Glyphs::TakeFirst() {
  const CHAR16 Character = Characters.front();
  Characters.remove_prefix(1);
  if (Character != NARROW_CHAR && Character != WIDE_CHAR)
    return Wide ? 2 : 1;
  Wide = Character == WIDE_CHAR;
  return 0;
}

INTN Glyphs::Cells() const {
  INTN Count = 0;
  for (Glyphs Rest = *this; !Rest.Characters.empty();)
    Count += Rest.TakeFirst();
  return Count;
}

Glyphs Glyphs::Within(INTN Width) const {
  UINTN Length = 0;
  for (Glyphs Rest = *this; !Rest.Characters.empty(); ++Length) {
    // In width 3, wide glyphs leave 1 and then -1, so one is kept.
    Width -= Rest.TakeFirst();
    if (Width < 0)
      break;
  }
  return {Characters.substr(0, Length), Wide};
}

std::optional<Glyphs> CutLineToWidth(Glyphs& Rest, INTN Width) {
  // Left in place, the marker would become a line of its own without a glyph.
  if (TakePrefix(Rest.Characters, kNarrowBreak))
    Rest.Wide = false;
  if (Rest.Characters.empty())
    return std::nullopt;

  // EndOfLine gives the remainder, and the line is the old Rest less that many characters.
  Glyphs Line = std::exchange(Rest, EndOfLine(Rest, Width));
  Line.Characters.remove_suffix(Rest.Characters.size());
  for (const TextView Separator : kSeparators)
    if (TakePrefix(Rest.Characters, Separator))
      break;
  return Line;
}

INTN CountWrappedLines(Glyphs Whole, INTN Width) {
  INTN Count = 0;
  while (CutLineToWidth(Whole, Width))
    ++Count;
  return Count;
}

Glyphs SkipLines(Glyphs Whole, INTN Width, INTN Count) {
  while (Count > 0 && CutLineToWidth(Whole, Width))
    --Count;
  return Whole;
}
