// The history follows the console's own rules for wrapping and scrolling, and takes the cursor from it at each write.
#include "shell/core/ConsoleHistory.h"

#include "uefi/protocol/SimpleTextInput.h"

EFI_STATUS ConsoleHistory::ResizeHistoryBuffers(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console, UINTN ScreenCount) {
  *this = {};
  UINTN Columns = 0;
  UINTN Rows = 0;
  TRY(Console.QueryMode(&Console, Console.Mode->Mode, &Columns, &Rows));
  mCells = TRY(Vector<Cell>::OfSize(Columns * Rows * ScreenCount));
  if (!mCells.empty()) {
    mColsPerScreen = Columns;
    mRowsPerScreen = Rows;
    mRowCount = Rows * ScreenCount;
  }
  return EFI_SUCCESS;
}

std::span<ConsoleHistory::Cell> ConsoleHistory::RowCells(UINTN Row) {
  return std::span(mCells).subspan((mOldestRow + Row) % mRowCount * mColsPerScreen, mColsPerScreen);
}

void ConsoleHistory::BlankRow(UINTN Row, INT32 Attribute) {
  std::ranges::fill(RowCells(Row), Cell{u' ', static_cast<UINT8>(Attribute)});
}

// Gives the row of the live screen that the cursor comes to.
UINTN ConsoleHistory::FeedLine(UINTN CursorRow, INT32 Attribute) {
  if (CursorRow + 1 < mRowsPerScreen)
    return CursorRow + 1;
  if (mOriginalStartRow + mRowsPerScreen < mRowCount)
    ++mOriginalStartRow;
  else
    mOldestRow = (mOldestRow + 1) % mRowCount;
  BlankRow(mOriginalStartRow + CursorRow, Attribute);
  return CursorRow;
}

void ConsoleHistory::RecordOutputInLog(TextView Output, const SIMPLE_TEXT_OUTPUT_MODE& Before) {
  if (mCells.empty())
    return;
  UINTN Column = std::min<UINTN>(Before.CursorColumn, mColsPerScreen - 1);
  UINTN Row = std::min<UINTN>(Before.CursorRow, mRowsPerScreen - 1);
  for (const CHAR16 Character : Output) {
    switch (Character) {
      case CHAR_LINEFEED: Row = FeedLine(Row, Before.Attribute); break;
      case CHAR_CARRIAGE_RETURN: Column = 0; break;
      case CHAR_BACKSPACE: Column -= Column > 0 ? 1 : 0; break;
      default:
        // Any other control character is kept as a blank: painted again, it could move the cursor.
        RowCells(mOriginalStartRow + Row)[Column] = {std::max(Character, u' '), static_cast<UINT8>(Before.Attribute)};
        if (++Column == mColsPerScreen) {
          Column = 0;
          Row = FeedLine(Row, Before.Attribute);
        }
    }
  }
}

void ConsoleHistory::ClearScreen(INT32 Attribute) {
  for (UINTN Row = 0; Row < mRowsPerScreen; ++Row)
    BlankRow(mOriginalStartRow + Row, Attribute);
}

EFI_STATUS ConsoleHistory::PaintRow(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console, UINTN Row, std::span<const Cell> Cells) {
  Text Run;
  for (UINTN Start = 0; Start < Cells.size(); Start += std::max<UINTN>(Run.size(), 1)) {
    Run.Clear();
    for (const Cell& Next : Cells.subspan(Start)) {
      if (Next.Character == 0 || Next.Attribute != Cells[Start].Attribute)
        break;
      Run.Append(Next.Character);
    }
    TRY(Run);
    if (Run.empty())
      continue;
    Console.SetAttribute(&Console, Cells[Start].Attribute);
    TRY(Console.SetCursorPosition(&Console, Start, Row));
    TRY(Console.OutputString(&Console, Run.CStr()));
  }
  return EFI_SUCCESS;
}

void ConsoleHistory::Paint(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Console, UINTN StartRow) {
  // Blanks on the background that the console was cleared to need no painting, and a serial line is slow.
  const auto IsClear = [Cleared = Console.Mode->Attribute](const Cell& Last) {
    return Last.Character <= u' ' && ((Last.Attribute ^ Cleared) & EFI_BACKGROUND_LIGHTGRAY) == 0;
  };
  for (UINTN Row = 0; Row < mRowsPerScreen; ++Row) {
    // Writing the very last cell would scroll the screen.
    UINTN Width = Row + 1 < mRowsPerScreen ? mColsPerScreen : mColsPerScreen - 1;
    const std::span Cells = RowCells(StartRow + Row);
    while (Width > 0 && IsClear(Cells[Width - 1]))
      --Width;
    PaintRow(Console, Row, Cells.first(Width));
  }
}
