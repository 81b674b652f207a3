// Measuring and cutting text whose glyphs take one cell or, between WIDE_CHAR and NARROW_CHAR, two.
#pragma once

#include <optional>

#include "lib/base/Text.h"
#include "uefi/hii/Package.h"

// A piece of a text, which knows the glyph size that is in force where it begins.
struct Glyphs {
  constexpr Glyphs(TextView Characters = {}, bool Wide = false) : Characters(Characters), Wide(Wide) {}
  constexpr Glyphs(const CHAR16* String) : Characters(String) {}
  Glyphs(const Text& Whole [[clang::lifetimebound]]) : Characters(Whole) {}

  // Removes the first character and gives the cells that it takes; a marker takes none.
  INTN TakeFirst();

  INTN Cells() const;

  // The longest beginning that fits in Width cells.
  Glyphs Within(INTN Width) const;

  TextView Characters;
  bool Wide = false;
};

inline constexpr INTN kUnlimitedWidth = INT64_MAX;

// Removes the next line from Rest. A line ends at a line break or else, where it can, at a blank. It holds at least
// one glyph however small the width, so that cutting always comes to an end.
std::optional<Glyphs> CutLineToWidth(Glyphs& Rest, INTN Width);

INTN CountWrappedLines(Glyphs Whole, INTN Width);

// Whole without its first Count lines.
Glyphs SkipLines(Glyphs Whole, INTN Width, INTN Count);

// Keeps a wide piece from widening what comes after it.
inline Text& AppendAfterNarrowMarker(Text& Whole, TextView More) { return Whole.Append(NARROW_CHAR).Append(More); }
