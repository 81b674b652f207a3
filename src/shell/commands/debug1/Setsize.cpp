// setsize stops at the first file that it cannot change, so that the files after it are as they were.
#include "shell/commands/debug1/Setsize.h"

#include "shell/library/Files.h"

namespace {

Result<ShellFile> OpenOrCreate(const CHAR16* Name) {
  if (Result<ShellFile> Existing = OpenFileByPath(Name, kOpenToWrite))
    return Existing;
  return OpenFileByPath(Name, kOpenOrCreate);
}

SHELL_STATUS Resize(const Invocation& Call, const CHAR16* Name, UINT64 Size, bool IsFirst) {
  const Result<ShellFile> File = OpenOrCreate(Name);
  if (!File)
    return IsFirst ? Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.FileNotSpecified)
                   : Call.Fail(SHELL_INVALID_PARAMETER, Debug1Text.CannotOpen, Name);

  Result<Owned<EFI_FILE_INFO>> Info = GetOpenFileInfo(File->Get());
  EFI_STATUS Status = Info ? EFI_SUCCESS : Info.error();
  if (Info) {
    (*Info)->FileSize = Size;
    Status = SetOpenFileInfo(File->Get(), **Info);
  }
  if (Status == EFI_VOLUME_FULL)
    return Call.Fail(SHELL_VOLUME_FULL, Debug1Text.VolumeFull);
  if (EFI_ERROR(Status))
    return Call.Fail(SHELL_INVALID_PARAMETER, SetsizeText.CannotChange, Name);
  Call.Print(SetsizeText.Changed, Name);
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdSetsize(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Debug1, u"setsize", EmptyOptionTable, {.Least = 2});
  if (!Call)
    return Call.Status();
  if (!IsNumberText(BoundedView(Call[1]), kDecimalUnlessPrefixed))
    return Call.Fail(SHELL_INVALID_PARAMETER, SetsizeText.NoSize);

  const UINT64 Size = ParseUintnText(BoundedView(Call[1]));
  const WordList Names = Call.Arguments().subspan(1);
  for (const CHAR16* const Name : Names)
    TRY(Resize(Call, Name, Size, Name == Names.front()));
  return SHELL_SUCCESS;
}
