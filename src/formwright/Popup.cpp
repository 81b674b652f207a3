// Laying out a pop-up and choosing among its buttons.
#include "formwright/Popup.h"

#include "formwright/Dialog.h"
#include "formwright/Messages.h"
#include "lib/hii/Hii.h"

namespace {

struct PopupButtonRecord {
  EFI_HII_POPUP_SELECTION Selection;
  EFI_STRING_ID Label, Answer;
};
using Buttons = std::span<const PopupButtonRecord>;

constexpr PopupButtonRecord kCancel{EfiHiiPopupSelectionCancel, EngineText.CancelButton, EngineText.CancelAnswer};
constexpr PopupButtonRecord kOkCancel[] = {{EfiHiiPopupSelectionOk, EngineText.OkButton, EngineText.OkAnswer}, kCancel};
constexpr PopupButtonRecord kYesNoCancel[] = {{EfiHiiPopupSelectionYes, EngineText.YesButton, EngineText.YesAnswer},
                                              {EfiHiiPopupSelectionNo, EngineText.NoButton, EngineText.NoAnswer},
                                              kCancel};

// By EFI_HII_POPUP_TYPE.
constexpr Buttons kButtons[] = {Buttons(kOkCancel).first(1), kOkCancel, Buttons(kYesNoCancel).first(2), kYesNoCancel};

constexpr INTN kButtonGap = 2;
constexpr INTN kHeadRows = 2;  // The title and the line under it.
constexpr INTN kFootRows = 2;  // The row that tells of more lines, and the buttons.
constexpr INTN kRowsBesideMessage = 7;
constexpr TextView kEllipsis = u"...";

INTN LabelCells(Buttons Row) {
  INTN Cells = 0;
  for (const PopupButtonRecord& Button : Row)
    Cells += Glyphs(EngineString(Button.Label)).Cells();
  return Cells;
}

EFI_STRING_ID TitleOf(EFI_HII_POPUP_STYLE Style) {
  if (Style == EfiHiiPopupStyleError)
    return EngineText.ErrorTitle;
  return Style == EfiHiiPopupStyleWarning ? EngineText.WarningTitle : EngineText.InfoTitle;
}

std::optional<Glyphs> TakePopupLine(Glyphs& Rest) { return CutLineToWidth(Rest, kUnlimitedWidth); }

void PutCentred(const Canvas& Row, Glyphs Line) {
  Row.PutPaddedText(Row.Left + (Row.Width() - Line.Cells()) / 2, Colour::Dialog, Line);
  if (Line.Cells() > Row.Width()) {
    const INTN Kept = Row.Left + Line.Within(Row.Width() - std::ssize(kEllipsis)).Cells();
    Row.Columns(Kept, Row.Right).PutPaddedText(Kept, Colour::Dialog, kEllipsis);
  }
}

// Gives the row for the buttons, blank.
Canvas DrawPopup(Glyphs Title, Glyphs Message, Buttons Offered) {
  INTN Lines = 0;
  INTN Width = LabelCells(Offered) + kButtonGap * (std::ssize(Offered) + 1);
  for (Glyphs Rest = Message; const std::optional<Glyphs> Line = TakePopupLine(Rest); ++Lines)
    Width = std::max(Width, Line->Cells());

  const Canvas Screen = Canvas::WholeConsole();
  Width = std::min(Width, Screen.Width() - 2);
  const INTN Shown = std::min(Lines, Screen.Height() - kRowsBesideMessage);
  const INTN Left = (Screen.Width() - Width - 2) / 2;
  const INTN Top = (Screen.Height() - Shown - kRowsBesideMessage) / 2;
  const Canvas Inside =
      Screen.DrawBorder({Left, Left + Width + 2, Top, Top + kHeadRows + Shown + kFootRows + 2}, Colour::Dialog);

  INTN Row = Inside.Top;
  PutCentred(Inside.Row(Row++), Title);
  Inside.Row(Row++).Fill(Colour::Dialog, BOXDRAW_HORIZONTAL);
  for (INTN Index = 0; Index < Shown; ++Index)
    PutCentred(Inside.Row(Row++), TakePopupLine(Message).value_or(Glyphs()));
  PutCentred(Inside.Row(Row++), Lines > Shown ? u"......" : u"");
  Inside.Row(Row).Fill(Colour::Dialog);
  return Inside.Row(Row);
}

void DrawButtons(const Canvas& Row, Buttons Offered, UINTN Current) {
  // The margins are measured from the outside of the borders.
  const INTN Margin = (Row.Width() + 2 - LabelCells(Offered)) / (std::ssize(Offered) + 1) - 1;
  for (UINTN Index = 0; Index < Offered.size(); ++Index) {
    const Glyphs Label = EngineString(Offered[Index].Label);
    INTN Column = Row.Left + (Row.Width() - Label.Cells()) / 2;
    if (Index == 0)
      Column = Row.Left + Margin;
    else if (Index + 1 == Offered.size())
      Column = Row.Right - Margin - Label.Cells();
    Row.PutTextAt(Column, Index == Current ? Colour::Highlight : Colour::Dialog, Label);
  }
}

EFI_HII_POPUP_SELECTION ChooseButton(const Canvas& Row, Buttons Offered) {
  for (UINTN Current = 0;;) {
    const EFI_INPUT_KEY Key = ReadKey();
    if (IsEnter(Key))
      return Offered[Current].Selection;
    for (const PopupButtonRecord& Button : Offered)
      if (IsAnswer(Key, EngineString(Button.Answer)))
        return Button.Selection;
    if (Key.ScanCode == SCAN_RIGHT || Key.ScanCode == SCAN_LEFT) {
      Current = (Current + (Key.ScanCode == SCAN_RIGHT ? 1 : Offered.size() - 1)) % Offered.size();
      DrawButtons(Row, Offered, Current);
    }
  }
}

}  // namespace

EFI_STATUS FormDisplayCreatePopup(EFI_HII_POPUP_PROTOCOL*, EFI_HII_POPUP_STYLE PopupStyle, EFI_HII_POPUP_TYPE PopupType,
                                  EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Message,
                                  EFI_HII_POPUP_SELECTION* UserSelection) {
  if (PopupType >= std::size(kButtons) || HiiHandle == nullptr || Message == 0)
    return EFI_INVALID_PARAMETER;
  const Result<Text> Body = LookupHiiString(HiiHandle, Message);
  if (!Body)
    return Body.error() == EFI_OUT_OF_RESOURCES ? EFI_OUT_OF_RESOURCES : EFI_INVALID_PARAMETER;

  const BorrowedConsole Console;
  const Buttons Offered = kButtons[PopupType];
  const Canvas ButtonRow = DrawPopup(EngineString(TitleOf(PopupStyle)), *Body, Offered);
  DrawButtons(ButtonRow, Offered, 0);
  if (UserSelection != nullptr)
    *UserSelection = ChooseButton(ButtonRow, Offered);
  return EFI_SUCCESS;
}
