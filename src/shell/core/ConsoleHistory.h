// A copy of the screen, and of the rows that have scrolled off its top.
#pragma once

#include "lib/base/Text.h"
#include "uefi/protocol/SimpleTextOutput.h"

class ConsoleHistory {
 public:
  // Starts afresh at the console's present size. After a failure nothing is recorded.
  EFI_STATUS Resize(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console, UINTN ScreenCount);

  UINTN ColsPerScreen() const { return mColsPerScreen; }
  UINTN RowsPerScreen() const { return mRowsPerScreen; }

  // How many rows lie above the live screen.
  UINTN OriginalStartRow() const { return mOriginalStartRow; }

  void Record(TextView Output, INT32 Attribute);
  void ClearScreen(INT32 Attribute);
  void MoveCursor(UINTN Column, UINTN Row);

  // Draws on a cleared console the screenful that begins at StartRow, and puts the cursor where it was recorded.
  EFI_STATUS Paint(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console, UINTN StartRow);

 private:
  struct Cell {
    CHAR16 Character;  // 0 where nothing was ever written.
    UINT8 Attribute;
  };

  std::span<Cell> RowCells(UINTN Row);
  void BlankRow(UINTN Row, INT32 Attribute);
  void FeedLine(INT32 Attribute);
  static EFI_STATUS PaintRow(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console, UINTN Row, std::span<const Cell> Cells);

  Vector<Cell> mCells;  // A ring of rows, so that dropping the oldest moves nothing.
  UINTN mRowCount = 0;
  UINTN mOldestRow = 0;
  UINTN mOriginalStartRow = 0;
  UINTN mColsPerScreen = 0;
  UINTN mRowsPerScreen = 0;
  UINTN mCursorColumn = 0;  // On the live screen.
  UINTN mCursorRow = 0;
};
