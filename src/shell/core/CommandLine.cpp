// From a line of text to a running command, script or application.
#include "shell/core/CommandLine.h"

#include "lib/base/Services.h"
#include "shell/core/CorePrint.h"
#include "shell/core/Environment.h"
#include "shell/core/Expansion.h"
#include "shell/core/Images.h"
#include "shell/core/Nesting.h"
#include "shell/core/Paths.h"
#include "shell/core/Pipes.h"
#include "shell/core/Redirection.h"
#include "shell/core/ScriptRunner.h"
#include "shell/core/Splitting.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Mappings.h"
#include "shell/library/Registry.h"
#include "shell/library/Script.h"

namespace {

enum class OperationType { OP_INTERNAL_COMMAND, OP_SCRIPT_FILE, OP_APPLICATION, OP_DRIVE_CHANGE, OP_UNKNOWN };
using enum OperationType;

// A line's first word and what it turned out to name.
struct Operation {
  Text Word;
  OperationType Type = OP_UNKNOWN;
  const BuiltinCommandEntry* Builtin = nullptr;
  EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* Dynamic = nullptr;
  Text Path;
};

constexpr TextView kScriptControlCommands[] = {u"for", u"endfor", u"if", u"else", u"endif", u"goto"};
constexpr TextView kScriptExtension = u".nsh";

bool IsScriptControlCommand(TextView Word) {
  return std::any_of(std::begin(kScriptControlCommands), std::end(kScriptControlCommands),
                     [Word](TextView Name) { return EqualIgnoringCase(Word, Name); });
}

TextView CutComment(TextView Line) {
  for (UINTN At = 0; (At = Line.find(u'#', At)) != kNowhere; ++At)
    if (At == 0 || Line[At - 1] != kEscape)
      return Line.substr(0, At);
  return Line;
}

OperationType Classify(Operation& First) {
  const CHAR16* const Word = First.Word.CStr();
  if ((First.Builtin = LookupBuiltinCommand(Word)) != nullptr ||
      (First.Dynamic = LookupDynamicCommand(Word)) != nullptr)
    return OP_INTERNAL_COMMAND;

  if (const TextView Name = First.Word; Name.ends_with(u':'))
    return Name.find_first_of(u" :") == Name.size() - 1 ? OP_DRIVE_CHANGE : OP_UNKNOWN;

  auto Path = LocateFileTryingExtensions(Word);
  if (!Path)
    return OP_UNKNOWN;
  First.Path = *std::move(Path);
  return HasExtension(First.Path, kScriptExtension) ? OP_SCRIPT_FILE : OP_APPLICATION;
}

// A first word that cannot be taken is empty and unknown.
Operation ClassifyFirstWord(TextView Line) {
  Operation First;
  if (auto Word = TakeNextArgument(Line); Word && !Word->empty()) {
    First.Word = *std::move(Word);
    First.Type = Classify(First);
  }
  return First;
}

void ReportUnknown(const Operation& First) {
  Say(CoreText.NotRecognized, First.Word);
  StoreLastError(std::to_underlying(SHELL_NOT_FOUND));
}

// So that no command runs whose output has nowhere to go. The last segment is found out when its turn comes, and an
// empty one by the pipe runner.
EFI_STATUS VerifySegments(TextView Rest) {
  while (const auto Pipe = SplitAtPipe(Rest)) {
    const Text Segment = TRY(ExpandCommandLine(Pipe->Left));
    if (const Operation First = ClassifyFirstWord(Segment); First.Type == OP_UNKNOWN && !Segment.empty()) {
      ReportUnknown(First);
      return EFI_NOT_FOUND;
    }
    Rest = Pipe->Right;
  }
  return EFI_SUCCESS;
}

// Whether what this line prints reaches the user, rather than a stage's memory file that nobody will read.
bool IsHeard() {
  const SPLIT_LIST* const Stage = ShellInfoObject.SplitList;
  return Stage == nullptr || Stage->SplitStdOut == nullptr;
}

EFI_STATUS RunPipe(TextView Line, EFI_STATUS& ExitStatus) {
  TRY(VerifySegments(Line));
  const EFI_STATUS Status = RunPipedCommands(Line, ExitStatus);
  // Of pipes that nest too deeply only one complains, for once is enough: the first that is heard. It need not be
  // the outermost, for a script between them ends with success.
  if (EFI_ERROR(Status) && (!gNesting->Exceeded || (IsHeard() && !std::exchange(gNesting->PipeReported, true))))
    Say(CoreText.InvalidPipe);
  return Status;
}

EFI_STATUS ChangeDrive(const Operation& First) {
  const EFI_STATUS Status = ShellProtoSetCurDir(nullptr, First.Word.CStr());
  if (EFI_ERROR(Status))
    Say(CoreText.InvalidMapping, First.Word);
  return Status;
}

SHELL_STATUS CallHandler(const Operation& First, ArgumentVector& Arguments) {
  EFI_SHELL_PARAMETERS_PROTOCOL& Parameters = *ShellInfoObject.NewShellParametersProtocol;
  const LentArguments Lent(Parameters, Arguments);
  if (First.Builtin != nullptr)
    return First.Builtin->CommandHandler(nullptr, gST);
  return First.Dynamic->Handler(First.Dynamic, gST, &Parameters, ShellInfoObject.NewEfiShellProtocol);
}

// Only a script-control command that fails, or a command that was aborted, stops a script.
EFI_STATUS RunInternalCommand(const Operation& First, Text& Line, EFI_STATUS& ExitStatus) {
  const bool InScript = GetActiveScript() != nullptr;
  UnescapeCommentMarks(Line);
  auto Arguments = SplitLineIntoArguments(Line);
  if (!Arguments) {
    ExitStatus = Arguments.error();
    if (!InScript || IsScriptControlCommand(First.Word))
      return ExitStatus;
    ReportError(ExitStatus);
    return EFI_SUCCESS;
  }

  const SHELL_STATUS Outcome = CallHandler(First, *Arguments);
  const UINTN Code = std::to_underlying(Outcome);
  ExitStatus = static_cast<EFI_STATUS>(Code != 0 ? Code | EFI_ERROR_BIT : 0);
  if (First.Builtin == nullptr || First.Builtin->AffectsLastError)
    StoreLastError(static_cast<UINT32>(Code));
  if (Code == 0 || IsExitRequested())
    return EFI_SUCCESS;
  return IsScriptControlCommand(First.Word) || (InScript && Outcome == SHELL_ABORTED) ? EFI_ABORTED : EFI_SUCCESS;
}

EFI_STATUS RunApplication(const Operation& First, TextView Line, EFI_STATUS& ExitStatus) {
  const auto Path = DevicePathOfFile(First.Path);
  if (!Path)
    return EFI_OUT_OF_RESOURCES;

  EFI_STATUS ImageStatus = EFI_SUCCESS;
  const EFI_STATUS Status = StartImageFromDevicePath(gImageHandle, *Path, Line, nullptr, ImageStatus);
  const UINT32 Code = std::to_underlying(EFI_ERROR(Status) ? Status : ImageStatus);
  ExitStatus = static_cast<EFI_STATUS>(Code);
  StoreLastError(Code);
  return Status;
}

EFI_STATUS Dispatch(const Operation& First, Text& Line, EFI_STATUS& ExitStatus) {
  switch (First.Type) {
    case OP_SCRIPT_FILE: return ExecuteScriptFile(First.Path.CStr(), Line, ExitStatus);
    case OP_APPLICATION: return RunApplication(First, Line, ExitStatus);
    default: return RunInternalCommand(First, Line, ExitStatus);
  }
}

// The error line is printed before the files are put back, so it goes where the command's output went.
EFI_STATUS RunRedirected(const Operation& First, Text& Line, EFI_STATUS& ExitStatus) {
  Redirection Files;
  EFI_STATUS Status = Files.Apply(Line);
  if (!EFI_ERROR(Status))
    Status = Dispatch(First, Line, ExitStatus);
  return EFI_ERROR(Status) ? ReportError(Status) : Status;
}

// A command may have removed the current directory, or its volume.
void ForgetVanishedDirectory() {
  const CHAR16* const Directory = ShellProtoGetCurDir(nullptr);
  if (Directory == nullptr || OpenFileByPath(Directory) || DoesAnyFileMatch(Directory))
    return;
  WriteShellVariable(u"cwd", {}, true);
  gCurrentMapping = nullptr;
}

// The commands that loops are made of ("for", "if", "set", "echo" and their kin) remove no directory, and a visit
// to the volume after each would cost a script far more than the commands do.
bool MayHaveRemovedDirectory(const Operation& First) {
  return First.Builtin == nullptr || First.Builtin->AffectsLastError || GetActiveScript() == nullptr;
}

EFI_STATUS RunLine(TextView CmdLine, EFI_STATUS& ExitStatus) {
  const NestingLevel Level(NestingLevel::kLine);
  if (Level.IsTooDeep())
    return ReportError(EFI_OUT_OF_RESOURCES);
  auto Line = ExpandCommandLine(CmdLine);
  if (!Line)
    return ReportError(Line.error());
  if (HasUnquotedPipe(*Line))
    return RunPipe(*Line, ExitStatus);

  const Operation First = ClassifyFirstWord(*Line);
  EFI_STATUS Status = EFI_SUCCESS;
  if (First.Type == OP_UNKNOWN) {
    ReportUnknown(First);
    ExitStatus = EFI_NOT_FOUND;
  } else {
    Status = First.Type == OP_DRIVE_CHANGE ? ChangeDrive(First) : RunRedirected(First, *Line, ExitStatus);
  }
  if (MayHaveRemovedDirectory(First))
    ForgetVanishedDirectory();
  return Status;
}

}  // namespace

EFI_STATUS ExecuteCommandLine(TextView CmdLine, EFI_STATUS* ExitStatus) {
  CmdLine = Trim(CutComment(CmdLine));
  EFI_STATUS Outcome = EFI_SUCCESS;
  const EFI_STATUS Status = CmdLine.empty() ? EFI_SUCCESS : RunLine(CmdLine, Outcome);
  if (ExitStatus != nullptr)
    *ExitStatus = Outcome != EFI_SUCCESS ? Outcome : Status;
  return Status;
}

void StoreLastError(UINT64 Code) {
  CHAR16 Digits[sizeof "0xFFFFFFFFFFFFFFFF"];
  const TextView Value = PlatFormatToBuffer(Digits, u"0x%Lx", Code);
  WriteShellVariable(u"debuglasterror", Value, true);
  WriteShellVariable(u"lasterror", Value, true);
}
