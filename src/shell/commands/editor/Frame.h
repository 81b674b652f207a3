// The screen of a full-screen editor: the title bar on the first row, the status bar or the prompt on the last, and
// the editing area between them. Editors write to the console itself, never to standard output, so that the screen
// stays whole whatever the command line redirects.
#pragma once

#include "lib/base/Text.h"

// The size of the console's current text mode. Rows and columns on the console count from 0.
struct FrameSize {
  UINTN Columns = 0;
  UINTN Rows = 0;

  UINTN LastRow() const { return Rows - 1; }
  // The rows of the editing area, between the two bars.
  UINTN AreaRows() const { return Rows - 2; }
};

// EFI_UNSUPPORTED for a console too small to hold the two bars, a row to edit and the status bar's fields.
Result<FrameSize> CurrentFrameSize();

// Writes the text as it stands at a place, and no further than the end of the row, so that the console never wraps
// onto the next row or scrolls.
void PutTextAt(UINTN Column, UINTN Row, TextView Shown, const FrameSize& Size);

// Blanks a whole row. On the last row its last cell stays, since writing there would scroll the console.
void BlankScreenRow(UINTN Row, const FrameSize& Size);
// Blanks Count cells from a place on, within the row.
void PutBlanksAt(UINTN Column, UINTN Row, UINTN Count, const FrameSize& Size);

// Foreground and background swapped; only the low three bits of the foreground make a background.
UINTN ReversedAttribute(UINTN Attribute);

// The bars are drawn in reversed colours, and the attribute is back as it was at the end of the scope.
class [[nodiscard]] ReversedColours : Pinned {
 public:
  ReversedColours();
  ~ReversedColours();

 private:
  const INT32 mSaved;
};

// The cursor is hidden while a row is drawn, so that it does not flicker across the screen.
class [[nodiscard]] HiddenCursor : Pinned {
 public:
  HiddenCursor();
  ~HiddenCursor();
};
