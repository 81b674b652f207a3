// Clipped output to the console.
#include "formwright/Canvas.h"

#include "lib/base/Services.h"

namespace {

// The mode that every console has.
constexpr UINTN kStandardColumns = 80;
constexpr UINTN kStandardRows = 25;

// Writes glyphs side by side from one place on, in as few calls as it can.
class Pen : Pinned {
 public:
  Pen(INTN Column, INTN Row, Colour Ink) : mInk(Ink) {
    gST->ConOut->SetCursorPosition(gST->ConOut, Column, Row);
    SetColour(Ink);
  }
  ~Pen() {
    Flush();
    SetWide(false);
  }

  void Write(CHAR16 Character, bool Wide) {
    if (Wide != mWide || mCount == kRunLength)
      Flush();
    SetWide(Wide);
    // A control character in somebody's text must not move the cursor.
    mRun[mCount++] = std::max(Character, u' ');
  }

 private:
  static constexpr UINTN kRunLength = 128;

  void Flush() {
    mRun[mCount] = 0;
    if (std::exchange(mCount, 0) != 0)
      gST->ConOut->OutputString(gST->ConOut, mRun);
  }

  void SetWide(bool Wide) {
    if (std::exchange(mWide, Wide) != Wide)
      gST->ConOut->SetAttribute(gST->ConOut, std::to_underlying(mInk) | (Wide ? EFI_WIDE_ATTRIBUTE : 0));
  }

  const Colour mInk;
  bool mWide = false;
  UINTN mCount = 0;
  CHAR16 mRun[kRunLength + 1];
};

// Writing the console's very last cell would scroll it.
INTN EndOfRow(const Canvas& Area, INTN Row) {
  const Canvas Console = Canvas::WholeConsole();
  return std::min(Area.Right, Console.Right - (Row == Console.Bottom - 1));
}

}  // namespace

Canvas Canvas::WholeConsole() {
  UINTN Columns = kStandardColumns;
  UINTN Rows = kStandardRows;
  gST->ConOut->QueryMode(gST->ConOut, gST->ConOut->Mode->Mode, &Columns, &Rows);
  return {.Right = static_cast<INTN>(Columns), .Bottom = static_cast<INTN>(Rows)};
}

INTN Canvas::PutTextAt(INTN Column, Colour Ink, Glyphs Shown) const {
  while (Column < Left && !Shown.Characters.empty())
    Column += Shown.TakeFirst();
  Shown = Shown.Within(EndOfRow(*this, Top) - Column);
  if (Height() <= 0 || Shown.Cells() == 0)
    return Column;

  Pen Writing(Column, Top, Ink);
  while (!Shown.Characters.empty()) {
    const CHAR16 Character = Shown.Characters.front();
    const INTN Cells = Shown.TakeFirst();
    if (Cells != 0)
      Writing.Write(Character, Shown.Wide);
    Column += Cells;
  }
  return Column;
}

void Canvas::PutPaddedText(INTN Column, Colour Ink, Glyphs Shown, Colour Padding) const {
  Column = std::max(Column, Left);
  Row(Top).Columns(Left, Column).Fill(Padding);
  Row(Top).Columns(PutTextAt(Column, Ink, Shown), Right).Fill(Padding);
}

void Canvas::ShowCursorAt(INTN Column) const {
  if (Width() > 0 && Height() > 0)
    gST->ConOut->SetCursorPosition(gST->ConOut, std::clamp(Column, Left, Right - 1), Top);
  gST->ConOut->EnableCursor(gST->ConOut, TRUE);
}

void Canvas::Fill(Colour Ink, CHAR16 Character) const {
  for (INTN Row = Top; Row < Bottom; ++Row) {
    const INTN End = EndOfRow(*this, Row);
    if (End <= Left)
      return;
    Pen Writing(Left, Row, Ink);
    for (INTN Column = Left; Column < End; ++Column)
      Writing.Write(Character, false);
  }
}

Canvas Canvas::DrawBorder(const Canvas& Box, Colour Ink) const {
  const auto DrawEdge = [&](const Canvas& Edge, CHAR16 LeftCorner, CHAR16 RightCorner) {
    Edge.PutGlyphAt(Box.Left, Ink, LeftCorner);
    Edge.Columns(Box.Left + 1, Box.Right - 1).Fill(Ink, BOXDRAW_HORIZONTAL);
    Edge.PutGlyphAt(Box.Right - 1, Ink, RightCorner);
  };
  const Canvas Between = Rows(Box.Top + 1, Box.Bottom - 1);
  DrawEdge(Row(Box.Top), BOXDRAW_DOWN_RIGHT, BOXDRAW_DOWN_LEFT);
  for (const INTN Side : {Box.Left, Box.Right - 1})
    Between.Columns(Side, Side + 1).Fill(Ink, BOXDRAW_VERTICAL);
  DrawEdge(Row(Box.Bottom - 1), BOXDRAW_UP_RIGHT, BOXDRAW_UP_LEFT);
  return Between.Columns(Box.Left + 1, Box.Right - 1);
}

void SetColour(Colour Ink) {
  if (gST->ConOut->Mode->Attribute != std::to_underlying(Ink))
    gST->ConOut->SetAttribute(gST->ConOut, std::to_underlying(Ink));
}

void ClearConsole(Colour Ink) {
  SetColour(Ink);
  gST->ConOut->ClearScreen(gST->ConOut);
}

BorrowedConsole::BorrowedConsole()
    : mAttribute(gST->ConOut->Mode->Attribute),
      mColumn(gST->ConOut->Mode->CursorColumn),
      mRow(gST->ConOut->Mode->CursorRow),
      mCursorVisible(gST->ConOut->Mode->CursorVisible) {
  gST->ConOut->EnableCursor(gST->ConOut, FALSE);
}

BorrowedConsole::~BorrowedConsole() {
  gST->ConOut->SetAttribute(gST->ConOut, mAttribute);
  gST->ConOut->SetCursorPosition(gST->ConOut, mColumn, mRow);
  gST->ConOut->EnableCursor(gST->ConOut, mCursorVisible);
}
