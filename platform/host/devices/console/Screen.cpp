// A text screen: its cells, its cursor, and how text wraps and scrolls.
#include "platform/host/devices/console/Screen.h"

#include <algorithm>

// The cells lie row after row in one array, and whatever shows them is told through the hooks once
// the state has changed. Write stores glyphs through Put and advances the cursor, while Wrap and
// NextRow carry it past the last column or row. Clear must come first, as there are no cells
// before it.
void Screen::Clear(ScreenSize Size, UINT8 Attribute) {
  mSize = Size;
  mCells.assign(Size.Columns * Size.Rows, {u' ', Attribute});
  mCursor = {};
  ++mChanges;
  OnClear();
}

bool Screen::MoveCursor(ScreenPosition Position) {
  if (Position.Column >= mSize.Columns || Position.Row >= mSize.Rows) {
    OnRefusedMove(Position);
    return false;
  }
  mCursor = Position;
  return true;
}

void Screen::Write(CHAR16 Character, UINT8 Attribute, bool Wide) {
  switch (Character) {
    // The column is unsigned; at 0 nothing is subtracted, so it cannot wrap round.
    case u'\b': mCursor.Column -= mCursor.Column > 0; return;
    case u'\r': mCursor.Column = 0; return;
    case u'\n': NextRow(Attribute, false); return;
  }

  if (Wide) {
    // A wide glyph does not fit into the last column: with 80 columns and the cursor at 79, it
    // moves to the next row first.
    if (mCursor.Column + 1 == mSize.Columns)
      Wrap(Attribute);
    // The second cell comes first, so that on a terminal it does not cut the glyph in half.
    Put({mCursor.Column + 1, mCursor.Row}, {kWideMarker, Attribute});
  }
  Put(mCursor, {Character, Attribute});
  mCursor.Column += Wide ? 2 : 1;
  if (mCursor.Column == mSize.Columns)
    Wrap(Attribute);
}

void Screen::Put(ScreenPosition Position, ScreenCell Cell) {
  ScreenCell& Old = mCells[Position.Row * mSize.Columns + Position.Column];
  // Writing the same cell again does not count as a change; TextInput relies on this to recognise
  // an idle poller.
  mChanges += Old != Cell;
  Old = Cell;
  OnCell(Position);
}

void Screen::Wrap(UINT8 Attribute) {
  mCursor.Column = 0;
  NextRow(Attribute, true);
}

void Screen::NextRow(UINT8 Attribute, bool Wrapped) {
  const bool Scrolled = mCursor.Row + 1 == mSize.Rows;
  if (Scrolled) {
    ScreenCell* const End = mCells.data() + mCells.size();
    std::fill(std::copy(mCells.data() + mSize.Columns, End, mCells.data()), End, ScreenCell{u' ', Attribute});
    ++mChanges;
  } else {
    ++mCursor.Row;
  }
  OnNextRow({Wrapped, Scrolled});
}
