// Loading a script and stepping through its lines. The script-control commands steer by moving the active line.
#include "shell/core/ScriptRunner.h"

#include "lib/base/Services.h"
#include "shell/core/CommandLine.h"
#include "shell/core/CorePrint.h"
#include "shell/core/Expansion.h"
#include "shell/core/Nesting.h"
#include "shell/core/Splitting.h"
#include "shell/library/Binding.h"
#include "shell/library/Files.h"
#include "shell/library/Script.h"

namespace {

constexpr UINTN kLongestLine = 7999;
constexpr UINTN kNamedArguments = 10;  // "%0" to "%9".

EFI_STATUS LoadScript(ScriptFileRecord& Script, const CHAR16* ScriptPath, TextView CmdLine) {
  for (const CHAR16* const Argument : TRY(SplitLineIntoArguments(CmdLine, false)))
    TRY(Script.Argv.Append(TRY(Text(Argument))));
  Script.ScriptName = TRY(Text(ScriptPath));

  const ShellFile Source = TRY(OpenFileByPath(ScriptPath));
  bool Ascii = false;
  for (UINTN Number = 1;; ++Number) {
    auto Line = ReadWholeLine(Source.Get(), Ascii);
    if (!Line)
      return Line.error() == EFI_END_OF_FILE ? EFI_SUCCESS : Line.error();
    if (!Line->empty() && (*Line)[0] != u'#')
      TRY(Script.Lines.Append({.LineNumber = Number, .Text = *std::move(Line)}));
  }
}

// Cuts the comment and turns "^:" into ":". An escaped "#" keeps its "^", for the line is cut once more when it runs.
void RemoveComment(Text& Line) {
  for (UINTN Index = 0; Index < Line.size(); ++Index) {
    const TextView Rest = Line.View().substr(Index);
    if (Rest.starts_with(u'#'))
      Line.Truncate(Index);
    else if (Rest.starts_with(u"^:"))
      Line.Erase(Index);
    else if (Rest.starts_with(u"^#"))
      ++Index;
  }
}

bool MentionsArgument(TextView Line) {
  const auto IsMention = [](CHAR16 First, CHAR16 Second) { return First == u'%' && IsDigit(Second); };
  return std::adjacent_find(Line.begin(), Line.end(), IsMention) != Line.end();
}

EFI_STATUS PutArguments(Text& Line, const Vector<Text>& Arguments) {
  const auto Put = [&Line](UINTN Number, TextView Value) {
    const CHAR16 Name[] = {u'%', static_cast<CHAR16>(u'0' + Number), 0};
    return Substitute(Line, Name, Value, false, kLongestLine);
  };
  for (UINTN Number = std::min(Arguments.size(), kNamedArguments); Number-- > 0;)
    TRY(Put(Number, Arguments[Number]));
  for (UINTN Number = 1; Number < kNamedArguments; ++Number)
    TRY(Put(Number, u"\"\""));
  return EFI_SUCCESS;
}

// A line that does not fit is refused whole, since the beginning of a command can mean something else entirely.
EFI_STATUS PrepareLine(const ScriptFileRecord& Script, Text& Line) {
  const Text& Source = Script.Lines[Script.ActiveLine].Text;
  if (Source.size() > kLongestLine)
    return EFI_BUFFER_TOO_SMALL;
  TRY(Line.Clear().Append(Source));
  RemoveComment(Line);
  return MentionsArgument(Line) ? PutArguments(Line, Script.Argv) : EFI_SUCCESS;
}

EFI_STATUS RunQuietly(TextView Command) {
  const bool Echoed = std::exchange(EchoEnabled, false);
  const EFI_STATUS Status = ExecuteCommandLine(Command);
  if (Command != u"echo -off" && Command != u"echo -on")
    EchoEnabled = Echoed;
  return Status;
}

// Line is only a buffer, which is kept from one line to the next.
EFI_STATUS RunActiveLine(const ScriptFileRecord& Script, Text& Line) {
  if (const EFI_STATUS Status = PrepareLine(Script, Line); EFI_ERROR(Status))
    return ReportError(Status);

  TextView Command = Trim(Line);
  if (Command.empty() || Command.starts_with(u':'))
    return EFI_SUCCESS;
  if (TakePrefix(Command, u"@"))
    return RunQuietly(Command);
  if (EchoEnabled) {
    PrintPrompt();
    Print(u"%s\r\n", Line);
  }
  return ExecuteCommandLine(Command);
}

EFI_STATUS TakeScriptExit() {
  const UINT64 Code = GetExitCode();
  StoreLastError(Code);
  RequestExit(false, 0);
  return static_cast<EFI_STATUS>(Code);
}

// Asking for the break has cleared it, and a script that called this one must stop as well.
EFI_STATUS PassBreakOn(bool HasCaller) {
  if (HasCaller)
    gBS->SignalEvent(gShell->ExecutionBreak);
  return EFI_ABORTED;
}

// Returns the script's exit status.
EFI_STATUS RunLines(ScriptFileRecord& Script) {
  const bool HasCaller = GetActiveScript() != nullptr;
  const RunningScript Running(Script);
  Text Line;
  while (Script.ActiveLine < Script.Lines.size()) {
    const CommandBuffers Lent;
    const UINTN Current = Script.ActiveLine;
    const EFI_STATUS Status = RunActiveLine(Script, Line);
    if (ShellCommandGetScriptExit())
      return TakeScriptExit();
    if (IsBreakRequested())
      return PassBreakOn(HasCaller);
    if (EFI_ERROR(Status) || IsExitRequested())
      return Status;
    if (gNesting->Exceeded)
      return EFI_OUT_OF_RESOURCES;
    if (Script.ActiveLine == Current && ++Script.ActiveLine < Script.Lines.size())
      Script.Lines[Script.ActiveLine].ResetPending = true;
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ExecuteScriptFile(const CHAR16* ScriptPath, TextView CmdLine, EFI_STATUS& ExitStatus) {
  ScriptFileRecord Script;
  TRY(LoadScript(Script, ScriptPath, CmdLine));

  const bool Echoed = EchoEnabled;
  ExitStatus = RunLines(Script);
  if (GetActiveScript() == nullptr)
    EchoEnabled = Echoed;
  return EFI_SUCCESS;
}
