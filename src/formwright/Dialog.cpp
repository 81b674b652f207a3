// Dialog boxes.
#include "formwright/Dialog.h"

#include "formwright/Messages.h"
#include "lib/base/Services.h"
#include "lib/base/Strings.h"

EFI_INPUT_KEY ReadKey() { return ReadKeyUnless(nullptr).value_or(EFI_INPUT_KEY{}); }

std::optional<EFI_INPUT_KEY> ReadKeyUnless(EFI_EVENT Other) {
  for (;;) {
    EFI_INPUT_KEY Key{};
    const EFI_STATUS Status = gST->ConIn->ReadKeyStroke(gST->ConIn, &Key);
    if (!EFI_ERROR(Status))
      return Key;
    if (Status != EFI_NOT_READY)
      continue;
    EFI_EVENT Events[] = {gST->ConIn->WaitForKey, Other};
    UINTN Signalled = 0;
    if (!EFI_ERROR(gBS->WaitForEvent(Other != nullptr ? 2 : 1, Events, &Signalled)) && Events[Signalled] == Other)
      return std::nullopt;
  }
}

bool IsAnswer(EFI_INPUT_KEY Key, TextView Answer) {
  return !Answer.empty() && ToUpper(Key.UnicodeChar) == ToUpper(Answer.front());
}

Canvas ShowTextLinesBox(const Canvas& Screen, INTN FirstRow, INTN Width, std::initializer_list<TextView> Lines) {
  Width = std::min(Width, Screen.Width() - 2);
  const INTN Left = Screen.Left + (Screen.Width() - Width - 2) / 2 + 1;
  const Canvas Inside =
      Screen.DrawBorder({Left, Left + Width + 1, FirstRow - 1, FirstRow + std::ssize(Lines) + 1}, Colour::Dialog);
  INTN Row = FirstRow;
  for (TextView Line : Lines) {
    const INTN Column = Screen.Left + (Screen.Width() - (Glyphs(Line).Cells() + 1)) / 2 + 1;
    const bool IsField = TakePrefix(Line, u" ");
    Inside.Row(Row++).PutPaddedText(Column, IsField ? Colour::Plain : Colour::Dialog, Line);
  }
  return Inside;
}

void ShowDialogBox(const Canvas& Screen, std::initializer_list<TextView> Lines) {
  INTN Widest = 0;
  for (const Glyphs Line : Lines)
    Widest = std::max(Widest, Line.Cells());
  ShowTextLinesBox(Screen, Screen.Top + (Screen.Height() - 2 - std::ssize(Lines)) / 2, Widest + 1, Lines);
}

void ShowMessage(const Canvas& Screen, TextView Message) {
  const BorrowedConsole Console;
  ShowDialogBox(Screen, {{}, Message, EngineString(EngineText.PressEnter), {}});
  while (!IsEnter(ReadKey())) {
  }
}

Reply Ask(const Canvas& Screen, const Question& Put) {
  const BorrowedConsole Console;
  ShowDialogBox(Screen, {{}, Put.Asked, Put.Prompt, {}});
  for (;;) {
    const EFI_INPUT_KEY Key = ReadKey();
    if (IsAnswer(Key, Put.Yes))
      return Reply::Yes;
    if (IsAnswer(Key, Put.No))
      return Reply::No;
    if (Put.MayEscape && IsEscape(Key))
      return Reply::Escape;
  }
}

UINTN FormDisplayAskSaveChanges() {
  // A second Esc, struck before the question was seen, must not answer it.
  EFI_INPUT_KEY Pending;
  gST->ConIn->ReadKeyStroke(gST->ConIn, &Pending);

  const Reply Given = Ask(LastScreen(), {.Asked = LibraryString(LibraryText.SaveQuestion),
                                         .Prompt = LibraryString(LibraryText.SaveAnswers),
                                         .Yes = LibraryString(LibraryText.YesAnswer),
                                         .No = LibraryString(LibraryText.NoAnswer),
                                         .MayEscape = true});
  if (Given == Reply::Escape)
    return USER_ACTION_IDLE;
  return Given == Reply::Yes ? USER_ACTION_SAVE : USER_ACTION_DISCARD;
}
