// The full-screen terminal, driven with ANSI escape sequences (ECMA-48 and the VT100's private modes).
#include "platform/host/devices/console/AnsiTerminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/host/Unicode.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

constexpr std::string_view kNoAutoWrap = "\033[?7l";
constexpr std::string_view kShowCursor = "\033[?25h";
constexpr std::string_view kHideCursor = "\033[?25l";
constexpr std::string_view kEraseAll = "\033[H\033[J";
constexpr std::string_view kScrollUp = "\r\n\033[K";

// Gives up the scrolling region without losing the cursor's place; then the terminal's own colours, no remains below
// the cursor, wrapping, and a visible cursor.
constexpr std::string_view kFarewell = "\0337\033[r\0338\033[m\033[J\033[?7h\033[?25h";

// A command with two numbers.
std::string Control(UINTN First, UINTN Second, char Command) {
  return "\033[" + std::to_string(First) + ';' + std::to_string(Second) + Command;
}

ScreenSize MeasureWindow() {
  winsize Window{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &Window);
  // A serial line does not know its size.
  return Window.ws_col < 2 || Window.ws_row < 2 ? ScreenSize{80, 25} : ScreenSize{Window.ws_col, Window.ws_row};
}

}  // namespace

// What the terminal showed before moves into its history.
AnsiTerminal::AnsiTerminal()
    : mRawMode(kFarewell), mInput(STDIN_FILENO), mWindow(MeasureWindow()), mUnsent(mWindow.Rows, '\n') {}

AnsiTerminal::~AnsiTerminal() {
  Flush();
  if (Cursor().Column != 0)
    SendAll(STDOUT_FILENO, "\r\n");
}

void AnsiTerminal::Flush() {
  if (mRawMode.WasDisturbed()) {
    mWindow = MeasureWindow();
    mColours.reset();
    mCursorShown.reset();
    FollowCursor();
    Repaint();
  } else if (CursorVisible() && FollowCursor()) {
    Repaint();
  }

  if (IsVisible(Cursor()))
    MoveTo(Cursor());
  if (std::exchange(mCursorShown, CursorVisible()) != CursorVisible())
    mUnsent += CursorVisible() ? kShowCursor : kHideCursor;
  SendAll(STDOUT_FILENO, mUnsent);
  mUnsent.clear();
}

void AnsiTerminal::OnClear() {
  mTopRow = 0;
  Repaint();
}

void AnsiTerminal::OnCell(ScreenPosition Position) {
  if (!IsVisible(Position))
    return;
  const auto [Character, Attribute] = At(Position.Column, Position.Row);
  MoveTo(Position);
  SelectColours(Attribute);
  if (Character <= u'~' || Character == kWideMarker) {
    mUnsent += Character == u'\t' || Character == kWideMarker ? ' ' : static_cast<char>(Character);
    ++mPosition->Column;
  } else {
    mUnsent += ToUtf8({&Character, 1});
    // Terminals disagree about how far other glyphs move the cursor.
    mPosition.reset();
  }
}

// The terminal does the scrolling itself, so that the lines stay in its history.
void AnsiTerminal::OnNextRow(RowChange Change) {
  if (!Change.Scrolled)
    return;
  if (FollowCursor()) {
    Repaint();
    return;
  }
  MoveTo({0, Cursor().Row});
  SelectColours(At(0, Cursor().Row).Attribute);
  mUnsent += kScrollUp;
}

UINTN AnsiTerminal::VisibleRows() const { return std::min(Size().Rows, mWindow.Rows); }

bool AnsiTerminal::IsVisible(ScreenPosition Position) const {
  return Position.Column < mWindow.Columns && Position.Row >= mTopRow && Position.Row < mTopRow + VisibleRows();
}

// Returns whether the window had to move.
bool AnsiTerminal::FollowCursor() {
  const UINTN Row = Cursor().Row;
  const UINTN Least = Row < VisibleRows() ? 0 : Row + 1 - VisibleRows();
  const UINTN Most = std::min(Row, Size().Rows - VisibleRows());
  const UINTN TopRow = std::max(Least, std::min(mTopRow, Most));
  return std::exchange(mTopRow, TopRow) != TopRow;
}

void AnsiTerminal::Repaint() {
  const ScreenCell Blank{u' ', At(Size().Columns - 1, Size().Rows - 1).Attribute};
  SelectColours(Blank.Attribute);
  mUnsent.append(kNoAutoWrap).append(Control(1, VisibleRows(), 'r')).append(kEraseAll);
  mPosition.reset();
  for (UINTN Row = 0; Row < Size().Rows; ++Row) {
    for (UINTN Column = 0; Column < Size().Columns; ++Column) {
      if (At(Column, Row) != Blank && At(Column, Row).Character != kWideMarker)
        OnCell({Column, Row});
    }
  }
}

void AnsiTerminal::MoveTo(ScreenPosition Position) {
  if (std::exchange(mPosition, Position) != Position)
    mUnsent += Control(Position.Row - mTopRow + 1, Position.Column + 1, 'H');
}

void AnsiTerminal::SelectColours(UINT8 Attribute) {
  // UEFI has blue in the lowest bit and red in the third, ANSI the other way round.
  constexpr UINTN kAnsiColours[] = {0, 4, 2, 6, 1, 5, 3, 7};
  constexpr UINTN kForeground = 30, kBrightForeground = 90, kBackground = 40;
  if (std::exchange(mColours, Attribute) == Attribute)
    return;
  const UINTN Foreground = (Attribute & EFI_BRIGHT) != 0 ? kBrightForeground : kForeground;
  mUnsent += Control(Foreground + kAnsiColours[Attribute % 8], kBackground + kAnsiColours[(Attribute >> 4) % 8], 'm');
}
