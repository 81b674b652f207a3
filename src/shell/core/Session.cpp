// The start-up script, its countdown, and the prompt loop.
#include "shell/core/Session.h"

#include "lib/base/Path.h"
#include "lib/base/Strings.h"
#include "shell/core/CommandLine.h"
#include "shell/core/ConsoleLogger.h"
#include "shell/core/CorePrint.h"
#include "shell/core/FileConsole.h"
#include "shell/core/Nesting.h"
#include "shell/core/Paths.h"
#include "shell/core/ScriptRunner.h"
#include "shell/core/SpecialFiles.h"
#include "shell/library/Binding.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Script.h"

namespace {

constexpr const CHAR16* kStartupScript = u"startup.nsh";
constexpr UINTN kMicrosecondsPerSecond = 1'000'000;

const StartupSwitches& Switches() { return ShellInfoObject.ShellInitSettings; }

EFI_STATUS RunNamedFile() {
  Text Line(Switches().FileName.View());
  if (!Switches().FileOptions.empty())
    Line.Append(u' ').Append(Switches().FileOptions);
  TRY(Line);

  EFI_STATUS ExitStatus = EFI_SUCCESS;
  const EFI_STATUS Status = ExecuteCommandLine(Line, &ExitStatus);
  if (Switches().SwitchExit && !IsExitRequested())
    RequestExit(false, std::to_underlying(ExitStatus));
  return Status;
}

// Any key ends the countdown, and Esc is the one that says no.
bool CountDownToStartupScript() {
  EFI_INPUT_KEY Key{};
  bool KeyRead = false;
  gST->ConOut->EnableCursor(gST->ConOut, false);
  for (UINTN Left = Switches().DelaySeconds; Left > 0 && !KeyRead; --Left) {
    MoveCursorToLineStart();
    Say(CoreText.Countdown, Left);
    gBS->Stall(kMicrosecondsPerSecond);
    KeyRead = !Switches().SwitchNoConsoleIn && !EFI_ERROR(gST->ConIn->ReadKeyStroke(gST->ConIn, &Key));
  }
  Say(CoreText.NewLine);
  gST->ConOut->EnableCursor(gST->ConOut, true);
  return !KeyRead || Key.ScanCode != SCAN_ESC || Key.UnicodeChar != 0;
}

// The one beside the shell's own image comes first.
Result<Text> LocateStartupScript() {
  const Text MapNames = MapNamesOf(ShellInfoObject.ShellImageDevicePath);
  if (TextView Names = MapNames; !Names.empty()) {
    Text Beside(TakeUntil(Names, u';'));
    PlatPathRemoveLastItem(Beside.Append(ShellInfoObject.ShellFileDevicePath.First().FileName()));
    TRY(Beside.Append(kStartupScript));
    if (IsExistingFile(Beside.CStr()))
      return Beside;
  }
  return LocateFileViaPath(kStartupScript);
}

EFI_STATUS RunStartupScript() {
  if (!CountDownToStartupScript())
    return EFI_SUCCESS;
  const auto Path = LocateStartupScript();
  if (!Path)
    return EFI_SUCCESS;
  EFI_STATUS ExitStatus = EFI_SUCCESS;
  const EFI_STATUS Status = ExecuteScriptFile(Path->CStr(), {}, ExitStatus);
  return EFI_ERROR(Status) ? ReportError(Status) : Status;
}

EFI_STATUS RunFirstFile() {
  const CommandBuffers Lent;
  if (!Switches().SwitchStartup && !Switches().FileName.empty())
    return RunNamedFile();
  return Switches().SwitchStartup || !Switches().SwitchNoStartup ? RunStartupScript() : EFI_SUCCESS;
}

// A line may fill the screen.
Result<Text> ReadLine(SHELL_FILE_HANDLE Input) {
  UINTN Columns = 0;
  UINTN Rows = 0;
  TRY(gST->ConOut->QueryMode(gST->ConOut, gST->ConOut->Mode->Mode, &Columns, &Rows));
  Buffer Line = TRY(Buffer::OfSize(Columns * Rows * sizeof(CHAR16)));

  MoveCursorToLineStart();
  PrintPrompt();
  Line.Truncate(TRY(ReadOpenFile(Input, Line)));
  return Checked(TextFromBytes(Line));
}

// Only an exit ends the prompts of a console. A nested shell whose input was redirected must also end with that
// input, and one that has no position (NUL or a variable) gives all it has in one read.
bool HasRunOut(SHELL_FILE_HANDLE Input, const Result<Text>& Line) {
  return Input != gNesting->ConsoleInput && (!Line || Line->empty() || !GetOpenFilePosition(Input));
}

void RunPromptLoop() {
  const SHELL_FILE_HANDLE Input = ShellInfoObject.NewShellParametersProtocol->StdIn;
  for (bool More = true; More && !IsExitRequested();) {
    const CommandBuffers Lent;
    ShellInfoObject.PageBreakEnabled = false;
    ShellInfoObject.ConsoleInfo->EnableOutput();
    gNesting->Exceeded = false;
    gNesting->PipeReported = false;

    const auto Line = ReadLine(Input);
    More = !HasRunOut(Input, Line);
    if (Line) {
      IsBreakRequested();  // Forgets a Ctrl-C from before this line.
      ExecuteCommandLine(*Line);
    }
  }
}

EFI_STATUS RunWithoutConsoleInput() {
  const Owned<FileConsoleIn> Silence = TRY(NewFileConsoleIn(&NulFile));
  const Finally AfterRestoring([] { RefreshTableHeaderCrc(gST->Hdr); });
  const ScopedValue Console(gST->ConIn, Silence.Get());
  const ScopedValue Handle(gST->ConsoleInHandle, Silence->Handle());
  RefreshTableHeaderCrc(gST->Hdr);
  return RunFirstFile();
}

}  // namespace

EFI_STATUS RunSession() {
  if (Switches().SwitchNoConsoleIn)
    return RunWithoutConsoleInput();
  TRY(RunFirstFile());
  if (!Switches().SwitchExit)
    RunPromptLoop();
  return EFI_SUCCESS;
}
