// mv renames within a volume, and between volumes copies and then deletes. A move that fails changes nothing.
#include "shell/commands/level2/Mv.h"

#include "lib/base/Path.h"
#include "shell/commands/level2/Copier.h"
#include "shell/commands/level2/Rm.h"
#include "shell/core/Paths.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Mappings.h"
#include "shell/library/Trees.h"

namespace {

struct Destination {
  Text DestPath;
  bool IsDirectory = false;
  bool IsReadOnly = false;
};

Result<Destination> ResolveDestination(const Invocation& Call, const CHAR16* Typed, const FileList& Sources) {
  Text Name = TRY(CopyWithoutQuotes(Typed));
  PlatPathCleanUp(Name);
  if (const auto Existing = OpenWildcardFileList(Name.CStr())) {
    const EFI_FILE_INFO& Info = *Existing->front().Info;
    if (Existing->HasSeveral())
      return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.AmbiguousDestination, Name);
    if (!IsDirectory(Info) && Sources.HasSeveral())
      return Call.Fail(SHELL_INVALID_PARAMETER, MvText.ExistingFile, Name);
    return Destination{TRY(Text(Existing->front().FullName)), IsDirectory(Info), IsReadOnly(Info)};
  }
  if (MapNameOf(Name).empty() && QueryCurrentDirectory() == nullptr)
    return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.NoCurrentDirectory);
  Text Path = TRY(AbsolutePath(Name));
  PlatPathCleanUp(Path);
  // A name that ends in "\" means a directory, whether there is one or not.
  const bool IntoDirectory = Path.View().ends_with(u'\\') || IsExistingDirectory(Path.CStr());
  return Destination{std::move(Path), IntoDirectory};
}

EFI_STATUS Rename(const EFI_SHELL_FILE_INFO& Source, const Text& Target, const FilePlace& To) {
  TRY(Source.Status);
  if (IsExistingDirectory(Target.CStr()) && !TRY(ReadDirectory(Target.CStr())).empty())
    return EFI_ACCESS_DENIED;
  Replacement Change = TRY(Replacement::Begin(Target, Replacement::kByRenaming));
  TRY(RenameOpenFile(Source.Handle, To.PathFromRoot));
  Change.Commit();
  return EFI_SUCCESS;
}

SHELL_STATUS MoveWithinVolume(const Invocation& Call, const EFI_SHELL_FILE_INFO& Source, const Text& Target,
                              const FilePlace& To) {
  switch (const EFI_STATUS Status = Rename(Source, Target, To)) {
    case EFI_SUCCESS: return SHELL_SUCCESS;
    case EFI_SECURITY_VIOLATION:
    case EFI_WRITE_PROTECTED:
    case EFI_OUT_OF_RESOURCES:
    case EFI_DEVICE_ERROR:
    case EFI_ACCESS_DENIED: return Call.Fail(ToShellStatus(Status), Level2Text.Status, Status);
    default: return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.Status, Status);
  }
}

SHELL_STATUS MoveBetweenVolumes(const Invocation& Call, EFI_SHELL_FILE_INFO& Source, const Text& Target) {
  Text Parent = TRY(Text(Target.View()));
  if (PlatPathRemoveLastItem(Parent) && !IsExistingDirectory(Parent.CStr()))
    return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.DirectoryNotFound, Parent);

  Copier Copies(Call, Copier::kAllOrNothing);
  const SHELL_STATUS Status = Copies.CopyOneItem(Source.FullName, *Source.Info, Target);
  if (Status != SHELL_SUCCESS)
    return Status == SHELL_ACCESS_DENIED || Status == SHELL_ABORTED ? Status : SHELL_INVALID_PARAMETER;
  if (IsBreakRequested())
    return SHELL_ABORTED;
  Copies.Commit();
  return DeleteTree(Call, Source, true);
}

SHELL_STATUS MoveOneItem(const Invocation& Call, EFI_SHELL_FILE_INFO& Source, const Destination& Goal,
                         OverwriteQuestion& Question) {
  const Text Target =
      TRY(Goal.IsDirectory ? JoinPath(Goal.DestPath, Source.FileName) : Checked(Text(Goal.DestPath.View())));
  const FilePlace From = TRY(FilePlace::Of(Source.FullName));
  const auto To = FilePlace::Of(Target.CStr());
  if (!To)
    return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.Status, To.error());
  if (From.HoldsCurrentDirectory())
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, MvText.CurrentDirectory);
  if (Source.Status == EFI_WRITE_PROTECTED || IsReadOnly(*Source.Info) || Goal.IsReadOnly)
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, MvText.ReadOnly, Source.FullName);
  if (From.Holds(*To))
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, MvText.IntoItself);

  Call.Print(MvText.Moving, Source.FullName, Target);
  if (const EFI_STATUS Existing = StatusOf(OpenFileByPath(Target.CStr())); Existing != EFI_NOT_FOUND) {
    if (EFI_ERROR(Existing))
      return Call.Fail(ToShellStatus(Existing), Level2Text.Status, Existing);
    if (!TRY(Question.Ask(Call)))
      return SHELL_SUCCESS;
  }
  TRY(From.Volume == To->Volume ? MoveWithinVolume(Call, Source, Target, *To)
                                : MoveBetweenVolumes(Call, Source, Target));
  Call.Print(Level2Text.Ok);
  return SHELL_SUCCESS;
}

// An entry that is refused does not stop the others.
SHELL_STATUS MoveListToTarget(const Invocation& Call, const CHAR16* Pattern, const CHAR16* Typed,
                              OverwriteQuestion& Question) {
  const auto Sources = OpenWildcardFileList(Pattern, kOpenToWrite);
  if (!Sources)
    return Call.Fail(SHELL_NOT_FOUND, Level2Text.FileNotFound, Pattern);
  const Destination Goal = TRY(ResolveDestination(Call, Typed, *Sources));
  return Sources->ForEach([&](EFI_SHELL_FILE_INFO& Source) {
    return IsDotEntry(Source.FileName) ? SHELL_SUCCESS : MoveOneItem(Call, Source, Goal, Question);
  });
}

}  // namespace

SHELL_STATUS CmdMv(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level2, u"mv", EmptyOptionTable, {.Least = 1});
  if (!Call)
    return Call.Status();
  const auto [Patterns, Typed] = TRY(SourcesAndDestination(Call));

  OverwriteQuestion Question;
  SHELL_STATUS Outcome = SHELL_SUCCESS;
  for (const CHAR16* const Pattern : Patterns) {
    const SHELL_STATUS Status = MoveListToTarget(Call, Pattern, Typed, Question);
    if (Status == SHELL_ABORTED || IsBreakRequested())
      return SHELL_ABORTED;
    Outcome = Outcome != SHELL_SUCCESS ? Outcome : Status;
  }
  return Outcome;
}
