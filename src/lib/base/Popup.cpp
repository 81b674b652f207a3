// Drawing a pop-up box and waiting for it to be acknowledged.
#include "lib/base/Popup.h"

#include "lib/base/Services.h"
#include "lib/base/Text.h"

namespace {

constexpr UINTN kBorders = 2;

void DrawBox(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Out, std::span<const TextView> Lines) {
  UINTN Columns = 0;
  UINTN Rows = 0;
  if (EFI_ERROR(Out->QueryMode(Out, Out->Mode->Mode, &Columns, &Rows)))
    return;
  // The last row stays free, since writing its last cell would scroll the screen.
  Lines = Lines.first(std::min(Lines.size(), Rows - kBorders - 1));
  UINTN Width = 0;
  for (const TextView Line : Lines)
    Width = std::min(std::max(Width, Line.size()), Columns - kBorders);

  UINTN Row = (Rows - kBorders - Lines.size()) / 2;
  const auto DrawRow = [&](CHAR16 Left, CHAR16 Fill, CHAR16 Right, TextView Content) {
    const UINTN Spare = Width - Content.size();
    Text Cells;
    Cells.Append(Left).Append(Fill, Spare / 2).Append(Content).Append(Fill, Spare - Spare / 2).Append(Right);
    Out->SetCursorPosition(Out, (Columns - kBorders - Width) / 2, Row++);
    Out->OutputString(Out, Cells.CStr());
  };
  DrawRow(BOXDRAW_DOWN_RIGHT, BOXDRAW_HORIZONTAL, BOXDRAW_DOWN_LEFT, {});
  for (const TextView Line : Lines)
    DrawRow(BOXDRAW_VERTICAL, u' ', BOXDRAW_VERTICAL, Line.substr(0, Width));
  DrawRow(BOXDRAW_UP_RIGHT, BOXDRAW_HORIZONTAL, BOXDRAW_UP_LEFT, {});
}

}  // namespace

EFI_INPUT_KEY PlatPopupBox(UINTN Attribute, std::initializer_list<TextView> Lines) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* const Out = gST->ConOut;
  const SIMPLE_TEXT_OUTPUT_MODE Before = *Out->Mode;
  Out->EnableCursor(Out, FALSE);
  Out->SetAttribute(Out, Attribute);
  DrawBox(Out, Lines);
  Out->SetAttribute(Out, Before.Attribute);
  Out->SetCursorPosition(Out, Before.CursorColumn, Before.CursorRow);
  Out->EnableCursor(Out, Before.CursorVisible);
  return WaitForKeyStroke();
}

EFI_INPUT_KEY WaitForKeyStroke() {
  EFI_INPUT_KEY Key{};
  UINTN Index = 0;
  while (gST->ConIn->ReadKeyStroke(gST->ConIn, &Key) == EFI_NOT_READY)
    gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &Index);
  return Key;
}

EFI_STATUS PopupComplaint(TextView Complaint, EFI_STATUS Status) {
  PlatPopupBox(EFI_LIGHTGRAY | EFI_BACKGROUND_BLUE, {Complaint});
  return Status;
}

EFI_STATUS RequireOrComplain(bool IsSound, TextView Complaint) {
  return IsSound ? EFI_SUCCESS : PopupComplaint(Complaint);
}
