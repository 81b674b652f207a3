// mkdir works down a path, making each directory that does not open.
#include "shell/commands/level2/Mkdir.h"

#include "lib/base/Path.h"
#include "shell/library/Files.h"

namespace {

EFI_STATUS MakeDirectories(TextView Path) {
  UINTN End = 0;
  do {
    End = std::min(Path.find(u'\\', End + 1), Path.size());
    const Text Directory = TRY(Text(Path.substr(0, End + 1)));
    if (!OpenFileByPath(Directory.CStr()))
      TRY(MakeDirectory(Directory.CStr()));
  } while (End < Path.size());
  return EFI_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdMkdir(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level2, u"mkdir", EmptyOptionTable, {.Least = 1});
  if (!Call)
    return Call.Status();

  SHELL_STATUS Status = SHELL_SUCCESS;
  for (const CHAR16* const Name : Call.Arguments()) {
    Text Path = TRY(Text(Name));
    PlatPathCleanUp(Path);
    if (OpenFileByPath(Path.CStr()))
      Status = Call.FailPlainly(SHELL_INVALID_PARAMETER, MkdirText.Exists, Name);
    else if (EFI_ERROR(MakeDirectories(Path)))
      return Call.FailPlainly(SHELL_ACCESS_DENIED, MkdirText.CannotCreate, Name);
  }
  return Status;
}
