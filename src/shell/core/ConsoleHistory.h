// A copy of the screen, and of the rows that have scrolled off its top.
#pragma once

#include "lib/base/Text.h"
#include "uefi/protocol/SimpleTextOutput.h"

class ConsoleHistory {
 public:
  // Starts afresh at the console's present size. After a failure nothing is recorded.
  EFI_STATUS ResizeHistoryBuffers(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console, UINTN ScreenCount);

  UINTN ColsPerScreen() const { return mColsPerScreen; }
  UINTN RowsPerScreen() const { return mRowsPerScreen; }

  // How many rows lie above the live screen.
  UINTN OriginalStartRow() const { return mOriginalStartRow; }

  // Before is the console's cursor and attribute as they were when it was given the text.
  void RecordOutputInLog(TextView Output, const SIMPLE_TEXT_OUTPUT_MODE& Before);
  void ClearScreen(INT32 Attribute);

  // Draws on a cleared console the screenful that begins at StartRow.
  void Paint(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console, UINTN StartRow);

 private:
  struct Cell {
    CHAR16 Character;  // 0 where nothing was ever written.
    UINT8 Attribute;
  };

  std::span<Cell> RowCells(UINTN Row);
  void BlankRow(UINTN Row, INT32 Attribute);
  UINTN FeedLine(UINTN CursorRow, INT32 Attribute);
  static EFI_STATUS PaintRow(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console, UINTN Row, std::span<const Cell> Cells);

  Vector<Cell> mCells;  // A ring of rows, so that dropping the oldest moves nothing.
  UINTN mRowCount = 0;
  UINTN mOldestRow = 0;
  UINTN mOriginalStartRow = 0;
  UINTN mColsPerScreen = 0;
  UINTN mRowsPerScreen = 0;
};
