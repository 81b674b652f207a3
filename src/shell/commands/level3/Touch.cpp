// touch stamps a directory before what is in it. A read-only file is reported but is no failure.
#include "shell/commands/level3/Touch.h"

#include "shell/library/FileSearch.h"
#include "shell/library/Trees.h"

namespace {

EFI_STATUS StampNow(const CHAR16* Path) {
  const ShellFile Opened = TRY(OpenFileByPath(Path, kOpenToWrite));
  const auto Info = TRY(GetOpenFileInfo(Opened.Get()));
  TRY(gRT->GetTime(&Info->ModificationTime, nullptr));
  Info->LastAccessTime = Info->ModificationTime;
  return SetOpenFileInfo(Opened.Get(), *Info);
}

EFI_STATUS StampFileTimes(const Invocation& Call, const CHAR16* Path, const EFI_FILE_INFO& Info, UINTN Depth) {
  if (const EFI_STATUS Status = IsReadOnly(Info) ? EFI_ACCESS_DENIED : StampNow(Path); EFI_ERROR(Status)) {
    Call.Complain(Level3Text.CannotOpen, Path);
    return IsReadOnly(Info) ? EFI_SUCCESS : Status;
  }
  if (!IsDirectory(Info) || !Call.Has(u"-r"))
    return EFI_SUCCESS;
  if (Depth == kDeepestDirectory)
    return EFI_OUT_OF_RESOURCES;
  for (const auto& Entry : TRY(ReadDirectory(Path))) {
    if (IsBreakRequested())
      return EFI_ABORTED;
    TRY(StampFileTimes(Call, TRY(JoinPath(Path, Entry->FileName)).CStr(), *Entry, Depth + 1));
  }
  return EFI_SUCCESS;
}

// "." and ".." are passed over, or `touch -r *` would stamp the whole directory above.
SHELL_STATUS TouchEntry(const Invocation& Call, const EFI_SHELL_FILE_INFO& Entry) {
  if (IsDotEntry(Entry.FileName))
    return SHELL_SUCCESS;
  const bool Opened = !EFI_ERROR(Entry.Status) || IsReadOnly(*Entry.Info);
  const EFI_STATUS Status = Opened ? StampFileTimes(Call, Entry.FullName, *Entry.Info, 0) : Entry.Status;
  if (Status == EFI_ABORTED)
    return SHELL_ABORTED;
  return EFI_ERROR(Status) ? Call.Fail(SHELL_NOT_FOUND, Level3Text.CannotOpen, Entry.FileName) : SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdTouch(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-r"}};
  const Invocation Call(Level3, u"touch", kOptions, {.Least = 1});
  if (!Call)
    return Call.Status();

  for (const CHAR16* const Pattern : Call.Arguments()) {
    const auto Entries = OpenWildcardFileList(Pattern, kOpenToWrite);
    if (!Entries)
      return Call.Fail(SHELL_NOT_FOUND, Level3Text.InvalidArgument, Pattern);
    TRY(Entries->ForEach([&Call](const EFI_SHELL_FILE_INFO& Entry) { return TouchEntry(Call, Entry); }));
  }
  return SHELL_SUCCESS;
}
