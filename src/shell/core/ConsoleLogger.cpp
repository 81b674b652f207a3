// Every call goes to the real console first, and the history follows only when it succeeded there.
#include "shell/core/ConsoleLogger.h"

#include "lib/base/Strings.h"
#include "shell/core/CoreMessages.h"
#include "shell/core/ShellState.h"
#include "shell/library/Prompt.h"
#include "uefi/protocol/SimpleTextInputEx.h"

namespace {

bool IsOutputOff() { return ShellInfoObject.ShellInitSettings.SwitchNoConsoleOut; }

bool IsPauseKey(const EFI_KEY_DATA& Data) {
  constexpr CHAR16 kControlS = 19;
  const UINT32 Shift = Data.KeyState.KeyShiftState;
  return (Data.Key.UnicodeChar == u's' || Data.Key.UnicodeChar == kControlS) &&
         (Shift == (EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED) ||
          Shift == (EFI_SHIFT_STATE_VALID | EFI_RIGHT_CONTROL_PRESSED));
}

// How much of Output takes the cursor from Column to the next row; nothing when all of it stays on this one.
std::optional<UINTN> LengthOfRow(TextView Output, UINTN Column, UINTN Columns) {
  for (UINTN Index = 0; Index < Output.size(); ++Index) {
    if (Output[Index] == CHAR_CARRIAGE_RETURN)
      Column = 0;
    else if (Output[Index] == CHAR_BACKSPACE)
      Column -= Column > 0 ? 1 : 0;
    else if (Output[Index] == CHAR_LINEFEED || ++Column >= Columns)
      return Index + 1;
  }
  return std::nullopt;
}

void SetSystemConsole(EFI_HANDLE Handle, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Console) {
  gST->ConsoleOutHandle = Handle;
  gST->ConOut = Console;
  RefreshTableHeaderCrc(gST->Hdr);
}

}  // namespace

ConsoleLogState::ConsoleLogState(UINTN ScreenCount)
    : EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL{.Reset = Method<&ConsoleLogState::LoggerReset>,
                                      .OutputString = Method<&ConsoleLogState::LoggerOutputString>,
                                      .TestString = Method<&ConsoleLogState::LoggerTestString>,
                                      .QueryMode = Method<&ConsoleLogState::LoggerQueryMode>,
                                      .SetMode = Method<&ConsoleLogState::LoggerSetMode>,
                                      .SetAttribute = Method<&ConsoleLogState::LoggerSetAttribute>,
                                      .ClearScreen = Method<&ConsoleLogState::LoggerClearScreen>,
                                      .SetCursorPosition = Method<&ConsoleLogState::LoggerSetCursorPosition>,
                                      .EnableCursor = Method<&ConsoleLogState::LoggerEnableCursor>,
                                      .Mode = gST->ConOut->Mode},
      mOldConOut(gST->ConOut),
      mOldConHandle(gST->ConsoleOutHandle),
      mScreenCount(ScreenCount) {}

ConsoleLogState::~ConsoleLogState() {
  if (!mInstalled)
    return;
  SetSystemConsole(mOldConHandle, mOldConOut);
  ShellInfoObject.ConsoleInfo = nullptr;
}

EFI_STATUS ConsoleLogState::Install() {
  TRY(mHistory.ResizeHistoryBuffers(*mOldConOut, mScreenCount));
  mInstalled = TRY(InstalledProtocol::Install<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(gImageHandle, this));
  SetSystemConsole(gImageHandle, this);
  ShellInfoObject.ConsoleInfo = this;
  return EFI_SUCCESS;
}

Result<Owned<ConsoleLogState>> InstallConsoleLogger(UINTN ScreenCount) {
  auto Logger = TRY(Make<ConsoleLogState>(ScreenCount));
  TRY(Logger->Install());
  return Logger;
}

EFI_STATUS ConsoleLogState::LoggerReset(BOOLEAN ExtendedVerification) {
  ReturnToLiveView();
  TRY(mOldConOut->Reset(mOldConOut, ExtendedVerification));
  return mHistory.ResizeHistoryBuffers(*mOldConOut, mScreenCount);
}

EFI_STATUS ConsoleLogState::LoggerTestString(const CHAR16* String) {
  return mOldConOut->TestString(mOldConOut, String);
}

EFI_STATUS ConsoleLogState::LoggerQueryMode(UINTN ModeNumber, UINTN* Columns, UINTN* Rows) {
  return mOldConOut->QueryMode(mOldConOut, ModeNumber, Columns, Rows);
}

EFI_STATUS ConsoleLogState::LoggerSetMode(UINTN ModeNumber) {
  ReturnToLiveView();
  TRY(mOldConOut->SetMode(mOldConOut, ModeNumber));
  Mode = mOldConOut->Mode;
  TRY(mHistory.ResizeHistoryBuffers(*mOldConOut, mScreenCount));
  LoggerClearScreen();
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleLogState::LoggerSetAttribute(UINTN Attribute) {
  return mOldConOut->SetAttribute(mOldConOut, Attribute);
}

EFI_STATUS ConsoleLogState::LoggerClearScreen() {
  if (IsOutputOff())
    return EFI_UNSUPPORTED;
  ReturnToLiveView();
  TRY(mOldConOut->ClearScreen(mOldConOut));
  mHistory.ClearScreen(Mode->Attribute);
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleLogState::LoggerSetCursorPosition(UINTN Column, UINTN Row) {
  return IsOutputOff() ? EFI_UNSUPPORTED : mOldConOut->SetCursorPosition(mOldConOut, Column, Row);
}

EFI_STATUS ConsoleLogState::LoggerEnableCursor(BOOLEAN Visible) {
  return mOldConOut->EnableCursor(mOldConOut, Visible);
}

EFI_STATUS ConsoleLogState::LoggerOutputString(const CHAR16* String) {
  if (IsOutputOff())
    return EFI_UNSUPPORTED;
  HoldWhileHalted();
  if (!mEnabled)
    return EFI_DEVICE_ERROR;
  ReturnToLiveView();
  return ShellInfoObject.PageBreakEnabled && mHistory.RowsPerScreen() > 0 ? WriteInPages(String) : WriteAndLog(String);
}

// The Ctrl-S that began the pause is usually the first key read here.
void ConsoleLogState::HoldWhileHalted() const {
  while (ShellInfoObject.OutputHalted) {
    ShellInfoObject.OutputHalted = false;
    // A nested shell's logger stands in front of this one, and has paused for the same key.
    if (gST->ConOut != this)
      return;
    const auto Keyboard = HandleProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(gST->ConsoleInHandle);
    UINTN Index = 0;
    EFI_KEY_DATA Key{};
    if (!Keyboard || EFI_ERROR(gBS->WaitForEvent(1, &(*Keyboard)->WaitForKeyEx, &Index)) ||
        EFI_ERROR((*Keyboard)->ReadKeyStrokeEx(*Keyboard, &Key)))
      return;
    if (IsPauseKey(Key))
      ShellInfoObject.OutputHalted = true;
  }
}

EFI_STATUS ConsoleLogState::WriteAndLog(const CHAR16* String) {
  const SIMPLE_TEXT_OUTPUT_MODE Before = *Mode;
  const EFI_STATUS Status = mOldConOut->OutputString(mOldConOut, String);
  if (!EFI_ERROR(Status))
    mHistory.RecordOutputInLog(String, Before);
  return Status;
}

EFI_STATUS ConsoleLogState::WriteInPages(TextView Rest) {
  Text Row;
  while (!Rest.empty()) {
    const auto Length = LengthOfRow(Rest, Mode->CursorColumn, mHistory.ColsPerScreen());
    TRY(Row.Assign(Rest.substr(0, Length.value_or(Rest.size()))));
    TRY(WriteAndLog(Row.CStr()));
    Rest.remove_prefix(Row.size());
    if (Length && ++mRowCounter >= mHistory.RowsPerScreen() - 1)
      TRY(AskToContinue());
  }
  return EFI_SUCCESS;
}

EFI_STATUS ConsoleLogState::AskToContinue() {
  const ScopedValue Unpaged(ShellInfoObject.PageBreakEnabled, false);
  const auto Answer =
      PromptForAnswerHii(PROMPT_QUIT_CONTINUE, ShellInfoObject.ShellHiiHandle, CoreText.PressEnterOrQuit);
  mRowCounter = 0;
  if (Answer == ANSWER_CONTINUE)
    return EFI_SUCCESS;
  if (Answer == ANSWER_QUIT) {
    mEnabled = false;
    gBS->SignalEvent(ShellInfoObject.NewEfiShellProtocol->ExecutionBreak);
  }
  return EFI_DEVICE_ERROR;
}

void ConsoleLogState::ScrollHistoryView(bool Forward) {
  const UINTN Step = mHistory.RowsPerScreen() / 2;
  RepaintScreenFromLog(Forward ? mRowsBack - std::min(Step, mRowsBack)
                               : std::min(mRowsBack + Step, mHistory.OriginalStartRow()));
}

void ConsoleLogState::RepaintScreenFromLog(UINTN RowsBack) {
  if (RowsBack == mRowsBack)
    return;
  if (std::exchange(mRowsBack, RowsBack) == 0)
    mLiveMode = *Mode;
  mOldConOut->ClearScreen(mOldConOut);
  mOldConOut->EnableCursor(mOldConOut, FALSE);
  mHistory.Paint(*mOldConOut, mHistory.OriginalStartRow() - RowsBack);
  mOldConOut->SetAttribute(mOldConOut, mLiveMode.Attribute);
  if (RowsBack == 0) {
    mOldConOut->SetCursorPosition(mOldConOut, mLiveMode.CursorColumn, mLiveMode.CursorRow);
    mOldConOut->EnableCursor(mOldConOut, mLiveMode.CursorVisible);
  }
}
