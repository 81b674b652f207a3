// A terminal that renders what is written to its screen as lines of plain text.
#pragma once

#include <string>

#include "platform/host/devices/console/Terminal.h"

// A line stays open to correction until the cursor leaves it, so the text shows the outcome of editing and not the
// steps. A line that wraps on the screen is still one line.
class TranscribedTerminal : public Terminal {
 protected:
  // A finished line, in UTF-8 and without its line end.
  virtual void OnLine(std::string_view Line) = 0;

  // The line still being written, such as a prompt.
  std::string OpenLine() const;

  void OnClear() override;
  void OnCell(ScreenPosition Position) override;
  void OnNextRow(RowChange Change) override;

 private:
  // Cells are numbered row by row from the last clearing of the screen, those that scrolled away included.
  UINT64 CellNumber(ScreenPosition Position) const {
    return (mScrolls + Position.Row) * Size().Columns + Position.Column;
  }
  void StartLine(ScreenPosition Position);
  void EndLine();

  std::u16string mLine;
  UINT64 mStart = 0;  // The cell of the line's first character.
  UINT64 mEnd = 0;    // The cell after the line's last row.
  UINT64 mScrolls = 0;
};
