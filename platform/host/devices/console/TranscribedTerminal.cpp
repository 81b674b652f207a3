// A terminal that renders what is written to its screen as lines of plain text.
#include "platform/host/devices/console/TranscribedTerminal.h"

#include <algorithm>

#include "platform/host/Unicode.h"

namespace {

// A cell that was skipped or rubbed out. Unlike a blank that was written, it does not lengthen the line.
constexpr CHAR16 kVacant = 0;

}  // namespace

std::string TranscribedTerminal::OpenLine() const {
  std::u16string Line = mLine.substr(0, mLine.find_last_not_of(kVacant) + 1);
  std::erase(Line, kWideMarker);
  std::ranges::replace(Line, kVacant, u' ');
  return ToUtf8(Line);
}

void TranscribedTerminal::OnClear() {
  if (!mLine.empty())
    EndLine();
  mScrolls = 0;
  StartLine({});
}

void TranscribedTerminal::OnCell(ScreenPosition Position) {
  const UINT64 Cell = CellNumber(Position);
  const UINT64 Indent = mStart % Size().Columns;
  if (Cell < mStart - Indent || Cell >= mEnd) {
    if (!mLine.empty())
      EndLine();
    StartLine({0, Position.Row});
  } else if (Cell < mStart) {
    mLine.insert(0, mLine.empty() ? 0 : Indent, kVacant);
    mStart -= Indent;
  }

  const CHAR16 Character = At(Position.Column, Position.Row).Character;
  const size_t Index = Cell - mStart;
  if (Index < mLine.size()) {
    mLine[Index] = Character == u' ' ? kVacant : Character;
  } else {
    mLine.resize(Index, kVacant);
    mLine.push_back(Character);
  }
}

void TranscribedTerminal::OnNextRow(RowChange Change) {
  mScrolls += Change.Scrolled;
  if (Change.Wrapped) {
    mEnd = std::max(mEnd, CellNumber({Size().Columns, Cursor().Row}));
    return;
  }
  EndLine();
  // After a bare line feed the cursor keeps its column, but the text should not turn into a staircase.
  StartLine(Cursor());
}

void TranscribedTerminal::StartLine(ScreenPosition Position) {
  mStart = CellNumber(Position);
  mEnd = CellNumber({Size().Columns, Position.Row});
}

void TranscribedTerminal::EndLine() {
  OnLine(OpenLine());
  mLine.clear();
}
