// Checking a line's redirections, opening their files, and swapping them in and out.
#include "shell/core/Redirection.h"

#include "lib/base/Strings.h"
#include "shell/core/CorePrint.h"
#include "shell/core/Environment.h"
#include "shell/core/FileOpening.h"
#include "shell/core/SpecialFiles.h"
#include "shell/library/Collation.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Files.h"

namespace {

bool IsUsed(const RedirectTarget& Target) { return !Target.Name.empty(); }

bool HasUnicodeMarker(const CHAR16* FileName) {
  const auto Opened = OpenFileByPath(FileName);
  CHAR16 First = 0;
  return Opened && ReadOpenFile(Opened->Get(), BytesOf(First)) && First == kByteOrderMark;
}

bool AreSame(const RedirectTarget& First, const RedirectTarget& Second) {
  return IsUsed(First) && IsUsed(Second) && First.IsVariable == Second.IsVariable &&
         SameName(First.Name.CStr(), Second.Name.CStr());
}

bool CanTakeOutput(const RedirectTarget& Target) {
  const CHAR16* const Name = Target.Name.CStr();
  if (Target.IsVariable)
    return IsVariableVolatile(Name).value_or(true);
  if (IsNulDevice(Name))
    return true;
  // Replacing a file begins by deleting it, which would take an empty directory too.
  if (IsExistingDirectory(Name))
    return false;
  // One file is never to hold both encodings.
  return !Target.Append || !DoesAnyFileMatch(Name) || HasUnicodeMarker(Name) != Target.IsAscii;
}

bool AreAcceptable(const RedirectTargets& Targets, TextView Command) {
  const auto& [In, Out, Err] = Targets;
  if (AreSame(In, Out) || AreSame(In, Err) || AreSame(Out, Err))
    return false;
  if (const SPLIT_LIST* const Stage = ShellInfoObject.SplitList)
    if ((IsUsed(In) && Stage->SplitInput != nullptr) || (IsUsed(Out) && Stage->SplitStdOut != nullptr))
      return false;
  // Connecting everything afresh may take away the volume that is being written.
  if (Command.contains(u"connect -r") && (IsUsed(Out) || IsUsed(Err)))
    return false;
  return (!IsUsed(Out) || CanTakeOutput(Out)) && (!IsUsed(Err) || CanTakeOutput(Err));
}

Result<File> OpenNamedFile(const CHAR16* Name, UINT64 Mode) {
  return File(static_cast<EFI_FILE_PROTOCOL*>(TRY(OpenFileByPath(Name, Mode)).Release()));
}

Result<File> OpenOutput(const RedirectTarget& Target) {
  const CHAR16* const Name = Target.Name.CStr();
  if (Target.IsVariable) {
    if (!Target.Append)
      WriteShellVariable(Name, {}, true);
    return OpenVariableAsFile(Name);
  }
  if (IsNulDevice(Name))
    return File(&NulFile);

  if (!Target.Append)
    ShellProtoDeleteFileByName(Name);
  File Opened = TRY(OpenNamedFile(Name, kOpenOrCreate));
  const UINT64 Size = TRY(PlatFileGetSize(Opened.Get()));
  if (Size != 0 && !Target.Append)
    return Failure(EFI_ACCESS_DENIED);  // It would not be deleted, and its old text would show after the new.
  TRY(Opened->SetPosition(Opened.Get(), Size));
  if (Target.IsAscii)
    return WrapFileForText(std::move(Opened));
  if (Size == 0)
    TRY(PlatFileWrite(Opened.Get(), BytesOf(kByteOrderMark)));
  return Opened;
}

Result<File> OpenInput(const RedirectTarget& Target) {
  const CHAR16* const Name = Target.Name.CStr();
  if (Target.IsVariable) {
    File Opened = TRY(OpenVariableAsFile(Name));
    if (StatusOf(PlatFileRead(Opened.Get(), {})) != EFI_BUFFER_TOO_SMALL)
      return Failure(EFI_INVALID_PARAMETER);
    return Opened;
  }
  if (!IsNulDevice(Name) && IsExistingDirectory(Name))
    return Failure(EFI_INVALID_PARAMETER);
  File Opened = TRY(OpenNamedFile(Name, kOpenToRead));
  return Target.IsAscii ? WrapFileForText(std::move(Opened)) : std::move(Opened);
}

}  // namespace

template <class Protocol, class StandIn>
void Redirection::Replaced<Protocol, StandIn>::Replace(Protocol*& TableConsole, EFI_HANDLE& TableHandle,
                                                       Owned<StandIn> New) {
  Substitute = std::move(New);
  Console = std::exchange(TableConsole, Substitute.Get());
  Handle = std::exchange(TableHandle, Substitute->Handle());
  RefreshTableHeaderCrc(gST->Hdr);
}

template <class Protocol, class StandIn>
void Redirection::Replaced<Protocol, StandIn>::Restore(Protocol*& TableConsole, EFI_HANDLE& TableHandle) {
  if (!Substitute)
    return;
  TableConsole = Console;
  TableHandle = Handle;
  RefreshTableHeaderCrc(gST->Hdr);
}

Redirection::Redirection()
    : mParameters(*ShellInfoObject.NewShellParametersProtocol),
      mStdIn(mParameters.StdIn),
      mStdOut(mParameters.StdOut),
      mStdErr(mParameters.StdErr) {}

Redirection::~Redirection() {
  mParameters.StdIn = mStdIn;
  mParameters.StdOut = mStdOut;
  mParameters.StdErr = mStdErr;
  mIn.Restore(gST->ConIn, gST->ConsoleInHandle);
  mOut.Restore(gST->ConOut, gST->ConsoleOutHandle);
  mErr.Restore(gST->StdErr, gST->StandardErrorHandle);
}

EFI_STATUS Redirection::Apply(Text& Line) {
  const SPLIT_LIST Stage = ShellInfoObject.SplitList != nullptr ? *ShellInfoObject.SplitList : SPLIT_LIST{};
  if (Stage.SplitInput != nullptr)
    mParameters.StdIn = Stage.SplitInput;
  if (Stage.SplitStdOut != nullptr)
    mParameters.StdOut = Stage.SplitStdOut;
  if (!Line.View().contains(u'>') && !Line.View().contains(u'<'))
    return EFI_SUCCESS;

  const auto Targets = TakeRedirections(Line);
  EFI_STATUS Status = StatusOf(Targets);
  if (Targets)
    Status = AreAcceptable(*Targets, Line) ? Open(*Targets) : EFI_INVALID_PARAMETER;
  if (EFI_ERROR(Status)) {
    mParameters.StdOut = mStdOut;  // Or the complaint would vanish into a pipe that nobody will read.
    Say(StatusOf(Targets) == EFI_NOT_FOUND ? CoreText.RedundantRedirection : CoreText.CannotRedirect);
  }
  return Status;
}

// The input comes first, so that a misspelt input file does not cost the user the output file.
EFI_STATUS Redirection::Open(const RedirectTargets& Targets) {
  if (IsUsed(Targets[kStdIn]))
    TRY(RedirectInput(Targets[kStdIn]));
  for (const Stream Which : {kStdErr, kStdOut})
    if (IsUsed(Targets[Which]))
      TRY(RedirectOutput(Which, Targets[Which]));
  return EFI_SUCCESS;
}

EFI_STATUS Redirection::RedirectOutput(Stream Which, const RedirectTarget& Target) {
  const bool IsOut = Which == kStdOut;
  ReplacedOutput& Output = IsOut ? mOut : mErr;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*& Console = IsOut ? gST->ConOut : gST->StdErr;
  Output.Opened = TRY(OpenOutput(Target));
  Output.Replace(Console, IsOut ? gST->ConsoleOutHandle : gST->StandardErrorHandle,
                 TRY(NewFileConsoleOut(Output.Opened.Get(), Console)));
  (IsOut ? mParameters.StdOut : mParameters.StdErr) = Output.Opened.Get();
  return EFI_SUCCESS;
}

EFI_STATUS Redirection::RedirectInput(const RedirectTarget& Target) {
  mIn.Opened = TRY(OpenInput(Target));
  mIn.Replace(gST->ConIn, gST->ConsoleInHandle, TRY(NewFileConsoleIn(mIn.Opened.Get())));
  mParameters.StdIn = mIn.Opened.Get();
  return EFI_SUCCESS;
}
