// The file buffer's lines and cursor, and how they are drawn. The screen only ever draws what is near the cursor, so
// a key costs the same in a file of a million lines as in a file of ten.
#include "lib/base/Services.h"
#include "shell/commands/edit/TextEditor.h"
#include "uefi/protocol/SimpleTextOutput.h"

constinit TextBuffer gTextBuffer;
constinit TextBufferState gTextSnapshot;
constinit TextRedraw gTextRedraw;
constinit MainTextEditor gTextEditor;

namespace {

constexpr UINTN kAreaTop = 2;  // The screen row of the editing area's first line.

// The line shown on a row of the editing area, found from the cursor's line; nullptr below the last line.
const TextLine* LineOnRow(UINTN Row) {
  const UINTN CursorRow = gTextBuffer.Display.Row;
  return Row >= CursorRow ? StepLinesForward(Row - CursorRow, gTextBuffer.Current)
                          : StepLinesBack(CursorRow - Row, gTextBuffer.Current);
}

// The visible part of a line, filled with blanks to the width of the screen.
void DrawTextLine(const TextLine* Line, UINTN Row) {
  const UINTN Width = gTextEditor.Screen.Columns;
  const TextView Characters = Line != nullptr ? Line->View() : TextView();
  const TextView Shown = Characters.substr(std::min(gTextBuffer.LowVisible.Column - 1, Characters.size()), Width);
  PutTextAt(0, Row - 1, Shown, gTextEditor.Screen);
  PutBlanksAt(Shown.size(), Row - 1, Width - Shown.size(), gTextEditor.Screen);
}

void DrawMouseCellAt(const TextPosition& Cell) {
  const TextLine* const Line = LineOnRow(Cell.Row);
  const UINTN Index = gTextBuffer.LowVisible.Column - 1 + Cell.Column - 1;
  const CHAR16 Character = Line != nullptr && Index < Line->Size() ? Line->View()[Index] : u' ';
  PutTextAt(Cell.Column - 1, Cell.Row - 1, {&Character, 1}, gTextEditor.Screen);
}

// The cell under the mouse is shown in swapped colours, and the one it left in normal colours again.
void DrawTextMouseCell() {
  if (!gTextEditor.Pointer.InUse() || (!gTextRedraw.Mouse && gTextBuffer.Mouse == gTextSnapshot.Mouse))
    return;
  DrawMouseCellAt(gTextSnapshot.Mouse);
  const ReversedColours Reversed;
  DrawMouseCellAt(gTextBuffer.Mouse);
}

EFI_STATUS DrawWholeArea() {
  const TextLine* Line = StepLinesBack(gTextBuffer.File.Row - gTextBuffer.LowVisible.Row, gTextBuffer.Current);
  if (Line == nullptr)
    return EFI_LOAD_ERROR;
  for (UINTN Row = kAreaTop; Row < gTextEditor.Screen.Rows; ++Row) {
    DrawTextLine(Line, Row);
    Line = Line != nullptr ? gTextBuffer.Lines.After(*Line) : nullptr;
  }
  return EFI_SUCCESS;
}

}  // namespace

Result<TextLine*> AppendTextLine() { return &gTextBuffer.Lines.Append(TRY(Make<TextLine>())); }

EFI_STATUS JoinTextLines(TextLine& Line, TextLine& Next) {
  TRY(Line.Characters.AppendAll(Next.View()));
  gTextBuffer.Lines.Remove(Next);
  return EFI_SUCCESS;
}

void DeleteCharAt(TextLine& Line, UINTN Position) { Line.Characters.Erase(Position - 1); }

void FreeAllTextLines() {
  gTextBuffer.Lines.Clear();
  gTextBuffer.Current = nullptr;
}

Result<Owned<TextLine>> CopyTextLine(const TextLine& Line) {
  Owned<TextLine> Copy = TRY(Make<TextLine>());
  TRY(Copy->Characters.AppendAll(Line.View()));
  Copy->End = Line.End;
  return Copy;
}

TextLine* StepLinesBack(UINTN Count, TextLine* From) {
  for (; From != nullptr && Count > 0; --Count)
    From = gTextBuffer.Lines.Before(*From);
  return From;
}

TextLine* StepLinesForward(UINTN Count, TextLine* From) {
  for (; From != nullptr && Count > 0; --Count)
    From = gTextBuffer.Lines.After(*From);
  return From;
}

TextLine* TextLineAt(UINTN Row) {
  const UINTN Here = gTextBuffer.File.Row;
  return Row >= Here ? StepLinesForward(Row - Here, gTextBuffer.Current)
                     : StepLinesBack(Here - Row, gTextBuffer.Current);
}

// Within the screen the cursor moves and the text stays; beyond it the text scrolls just far enough.
void MoveTextCursor(UINTN Line, UINTN Column) {
  TextBuffer& Buffer = gTextBuffer;
  const FrameSize& Screen = gTextEditor.Screen;
  const UINTN OldLine = Buffer.File.Row;

  const UINTN Top = Buffer.LowVisible.Row;
  if (Line < Top) {
    if (Line < Buffer.Display.Row - 1)
      Buffer.Display.Row = Line + 1;
  } else if (Line <= Top + Screen.AreaRows() - 1) {
    Buffer.Display.Row = Buffer.Display.Row + Line - OldLine;
  }
  Buffer.File.Row = Line;
  Buffer.LowVisible.Row = Line - (Buffer.Display.Row - kAreaTop);

  const UINTN Left = Buffer.LowVisible.Column;
  if (Column > Left + Screen.Columns - 1) {
    Buffer.Display.Column = Screen.Columns;
  } else if (Column < Left) {
    if (Column < Buffer.Display.Column)
      Buffer.Display.Column = Column;
  } else {
    Buffer.Display.Column = Buffer.Display.Column + Column - Buffer.File.Column;
  }
  Buffer.File.Column = Column;
  Buffer.LowVisible.Column = Column - Buffer.Display.Column + 1;

  Buffer.Current = Line >= OldLine ? StepLinesForward(Line - OldLine, Buffer.Current)
                                   : StepLinesBack(OldLine - Line, Buffer.Current);
}

void CursorRightWrap() {
  const TextPosition At = gTextBuffer.File;
  if (At.Column <= gTextBuffer.Current->Size())
    MoveTextCursor(At.Row, At.Column + 1);
  else if (gTextBuffer.Lines.After(*gTextBuffer.Current) != nullptr)
    MoveTextCursor(At.Row + 1, 1);
}

void CursorLeftWrap() {
  const TextPosition At = gTextBuffer.File;
  if (At.Column > 1)
    MoveTextCursor(At.Row, At.Column - 1);
  else if (const TextLine* const Previous = gTextBuffer.Lines.Before(*gTextBuffer.Current))
    MoveTextCursor(At.Row - 1, Previous->Size() + 1);
}

void SnapshotTextState() { gTextSnapshot = gTextBuffer; }

void PlaceTextCursor() {
  gST->ConOut->SetCursorPosition(gST->ConOut, gTextBuffer.Display.Column - 1, gTextBuffer.Display.Row - 1);
}

EFI_STATUS RedrawTextArea() {
  const bool SameRange = gTextBuffer.LowVisible == gTextSnapshot.LowVisible;
  if (!gTextRedraw.First && !gTextRedraw.All && !gTextRedraw.Line && SameRange) {
    DrawTextMouseCell();
    PlaceTextCursor();
    gTextRedraw.Mouse = false;
    return EFI_SUCCESS;
  }

  const HiddenCursor Hidden;
  if (!gTextRedraw.First && !gTextRedraw.All && SameRange)
    DrawTextLine(gTextBuffer.Current, gTextBuffer.Display.Row);
  else
    TRY(DrawWholeArea());
  DrawTextMouseCell();
  PlaceTextCursor();
  gTextRedraw.All = gTextRedraw.Line = gTextRedraw.Mouse = false;
  return EFI_SUCCESS;
}
