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

// A read-only file is reported and left as it is, which is no failure.
EFI_STATUS StampEntry(const Invocation& Call, TreeWalk& Walk, const TreeWalk::Step& Step) {
  if (const EFI_STATUS Status = IsReadOnly(Step.Info) ? EFI_ACCESS_DENIED : StampNow(Step.Path); EFI_ERROR(Status)) {
    Call.Complain(Level3Text.CannotOpen, Step.Path);
    return IsReadOnly(Step.Info) ? EFI_SUCCESS : Status;
  }
  return IsDirectory(Step.Info) && Call.Has(u"-r") ? StatusOf(Walk.Enter()) : EFI_SUCCESS;
}

EFI_STATUS StampFileTimes(const Invocation& Call, const CHAR16* Path, const EFI_FILE_INFO& Info) {
  TreeWalk Walk(Path, Info);
  while (const auto Step = TRY(Walk.Next())) {
    if (Step->Leaving)
      continue;
    if (Step->Depth > 0 && IsBreakRequested())
      return EFI_ABORTED;
    TRY(StampEntry(Call, Walk, *Step));
  }
  return EFI_SUCCESS;
}

// "." and ".." are passed over, or `touch -r *` would stamp the whole directory above.
SHELL_STATUS TouchEntry(const Invocation& Call, const EFI_SHELL_FILE_INFO& Entry) {
  if (IsDotEntry(Entry.FileName))
    return SHELL_SUCCESS;
  const bool Opened = !EFI_ERROR(Entry.Status) || IsReadOnly(*Entry.Info);
  const EFI_STATUS Status = Opened ? StampFileTimes(Call, Entry.FullName, *Entry.Info) : Entry.Status;
  if (Status == EFI_ABORTED)
    return SHELL_ABORTED;
  // A lack of memory is no fault of the file, so it is told as what it is.
  if (Status == EFI_OUT_OF_RESOURCES)
    return Call.Fail(SHELL_OUT_OF_RESOURCES, Level3Text.Status, Status);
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
