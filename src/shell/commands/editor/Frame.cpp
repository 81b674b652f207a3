// Drawing on the console for the editors.
#include "shell/commands/editor/Frame.h"

#include "lib/base/Services.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

// The status bar's fields need this many columns, and the frame two bars and a row to edit.
constexpr UINTN kLeastColumns = 24;
constexpr UINTN kLeastRows = 3;

constexpr UINTN kForegroundBits = 0x0F;
constexpr UINTN kBackgroundBits = 0x07;
constexpr UINTN kBackgroundShift = 4;

// A control character in a file would move the cursor or be taken by a terminal as the start of a command, and a
// console that leaves it out would shift the rest of the row, so it shows as a blank: C0, DEL and C1 alike.
constexpr CHAR16 ShownCharacter(CHAR16 Character) {
  constexpr CHAR16 kDelete = 0x7F, kLastC1 = 0x9F;
  return Character < u' ' || (Character >= kDelete && Character <= kLastC1) ? u' ' : Character;
}

// The console takes a terminated string, so long text goes in pieces.
void Write(TextView Shown) {
  constexpr UINTN kPiece = 199;
  CHAR16 Piece[kPiece + 1];
  while (!Shown.empty()) {
    const UINTN Length = std::min(Shown.size(), kPiece);
    std::ranges::transform(Shown.substr(0, Length), Piece, ShownCharacter);
    Piece[Length] = u'\0';
    gST->ConOut->OutputString(gST->ConOut, Piece);
    Shown.remove_prefix(Length);
  }
}

}  // namespace

Result<FrameSize> CurrentFrameSize() {
  FrameSize Size;
  TRY(gST->ConOut->QueryMode(gST->ConOut, gST->ConOut->Mode->Mode, &Size.Columns, &Size.Rows));
  if (Size.Columns < kLeastColumns || Size.Rows < kLeastRows)
    return Failure(EFI_UNSUPPORTED);
  return Size;
}

void PutTextAt(UINTN Column, UINTN Row, TextView Shown, const FrameSize& Size) {
  const UINTN End = Row == Size.LastRow() ? Size.Columns - 1 : Size.Columns;
  if (Column >= End || Row >= Size.Rows)
    return;
  gST->ConOut->SetCursorPosition(gST->ConOut, Column, Row);
  Write(Shown.substr(0, End - Column));
}

void BlankScreenRow(UINTN Row, const FrameSize& Size) { PutBlanksAt(0, Row, Size.Columns, Size); }

void PutBlanksAt(UINTN Column, UINTN Row, UINTN Count, const FrameSize& Size) {
  static constexpr TextView Blanks = u"                                                                ";
  for (UINTN Done = 0; Done < Count && Column + Done < Size.Columns; Done += Blanks.size())
    PutTextAt(Column + Done, Row, Blanks.substr(0, Count - Done), Size);
}

UINTN ReversedAttribute(UINTN Attribute) {
  const UINTN Foreground = Attribute & kForegroundBits;
  const UINTN Background = Attribute >> kBackgroundShift & kBackgroundBits;
  return Background | (Foreground & kBackgroundBits) << kBackgroundShift;
}

ReversedColours::ReversedColours() : mSaved(gST->ConOut->Mode->Attribute) {
  gST->ConOut->SetAttribute(gST->ConOut, ReversedAttribute(mSaved));
}

ReversedColours::~ReversedColours() { gST->ConOut->SetAttribute(gST->ConOut, mSaved); }

HiddenCursor::HiddenCursor() { gST->ConOut->EnableCursor(gST->ConOut, FALSE); }

HiddenCursor::~HiddenCursor() { gST->ConOut->EnableCursor(gST->ConOut, TRUE); }
