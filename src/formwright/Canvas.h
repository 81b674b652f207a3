// A rectangle of the console to draw in. What falls outside it is dropped, so positions and widths may be worked out
// for any screen and any text without a check: they are signed, and a width below one is nothing.
#pragma once

#include "formwright/Glyphs.h"
#include "uefi/protocol/SimpleTextOutput.h"

enum class Colour : UINT8 {
  Black = 0x00,
  Plain = 0x07,
  Frame = 0x1F,
  Field = 0x70,
  Highlight = 0x07,
  Grey = 0x78,
  Subtitle = 0x71,
  Help = 0x71,
  Banner = 0x71,
  MoreHelp = 0x7E,
  ScrollMarker = 0x7C,
  Dialog = 0x17,
  DialogHighlight = 0x3F,
  InputError = 0x0C,
  Changed = 0x0E,
};

// Right and Bottom are the first column and row beyond it.
struct Canvas {
  static Canvas WholeConsole();

  INTN Width() const { return Right - Left; }
  INTN Height() const { return Bottom - Top; }

  // The part of this one between two columns, or between two rows.
  Canvas Columns(INTN From, INTN To) const { return {std::max(Left, From), std::min(Right, To), Top, Bottom}; }
  Canvas Rows(INTN From, INTN To) const { return {Left, Right, std::max(Top, From), std::min(Bottom, To)}; }
  Canvas Row(INTN Number) const { return Rows(Number, Number + 1); }

  // These draw on the top row. PutTextAt gives the column after the text.
  INTN PutTextAt(INTN Column, Colour Ink, Glyphs Shown) const;
  // Also blanks the row to either side of the text, without writing any cell twice.
  void PutPaddedText(INTN Column, Colour Ink, Glyphs Shown, Colour Padding) const;
  void PutPaddedText(INTN Column, Colour Ink, Glyphs Shown) const { PutPaddedText(Column, Ink, Shown, Ink); }
  void PutGlyphAt(INTN Column, Colour Ink, CHAR16 Character) const { Columns(Column, Column + 1).Fill(Ink, Character); }

  // Shows the cursor at this column of the top row.
  void ShowCursorAt(INTN Column) const;

  void Fill(Colour Ink, CHAR16 Character = u' ') const;

  // Draws a border in the cells of Box's own edge, and gives what is inside it.
  Canvas DrawBorder(const Canvas& Box, Colour Ink) const;

  INTN Left = 0, Right = 0, Top = 0, Bottom = 0;
};

void SetColour(Colour Ink);
void ClearConsole(Colour Ink);

// Hides the cursor, and puts it and the colour back as they were at the end of the scope.
class [[nodiscard]] BorrowedConsole : Pinned {
 public:
  BorrowedConsole();
  ~BorrowedConsole();

 private:
  INT32 mAttribute, mColumn, mRow;
  BOOLEAN mCursorVisible;
};
