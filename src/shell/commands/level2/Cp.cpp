// cp works out where each source goes and refuses what makes no sense; the Copier does the rest.
#include "shell/commands/level2/Cp.h"

#include "lib/base/Path.h"
#include "shell/commands/level2/Copier.h"
#include "shell/core/Paths.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Mappings.h"
#include "shell/library/Trees.h"

namespace {

// What exists is named as the volume has it, and may be given by a pattern.
Result<Text> ResolveCopyTarget(const Invocation& Call, TextView Typed) {
  Text Destination = TRY(CopyWithoutQuotes(Typed));
  PlatPathCleanUp(Destination);
  const auto Existing = OpenWildcardFileList(Destination.CStr());
  if (!Existing)
    return Destination;
  if (Existing->HasSeveral())
    return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.AmbiguousDestination, Destination);
  if (IsReadOnly(*Existing->front().Info))
    return Call.Fail(SHELL_ACCESS_DENIED, CpText.ReadOnly);
  return Checked(Text(Existing->front().FullName));
}

SHELL_STATUS CheckSources(const Invocation& Call, const FileList& Sources, const Text& Destination,
                          bool IntoDirectory) {
  if (!IntoDirectory && Sources.HasSeveral())
    return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.NotDirectory, Destination);
  for (const EFI_SHELL_FILE_INFO& Source : Sources) {
    if (IsDotEntry(Source.FileName) || !IsDirectory(*Source.Info))
      continue;
    if (!Call.Has(u"-r"))
      return Call.Fail(SHELL_INVALID_PARAMETER, CpText.NeedsRecursion);
    if (!IntoDirectory)
      return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.NotDirectory, Destination);
  }
  if (MapNameOf(Destination).empty() && QueryCurrentDirectory() == nullptr)
    return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.DirectoryNotFound, Destination);
  return SHELL_SUCCESS;
}

SHELL_STATUS CheckTarget(const Invocation& Call, const EFI_SHELL_FILE_INFO& Source, const Text& Target) {
  const Text Parent = TRY(Text(PathBeforeLastItem(Target.View())));
  if (!IsExistingDirectory(Parent.CStr()))
    return Call.Fail(SHELL_DEVICE_ERROR, CpText.NoSuchPath, Target);
  const FilePlace From = TRY(FilePlace::Of(Source.FullName));
  const FilePlace To = TRY(FilePlace::Of(Target.CStr()));
  if (IsDirectory(*Source.Info) && To.Holds(From))
    return Call.Fail(SHELL_INVALID_PARAMETER, CpText.OntoParent);
  return From.Holds(To) ? Call.Fail(SHELL_INVALID_PARAMETER, CpText.SamePlace) : SHELL_SUCCESS;
}

SHELL_STATUS CopyListToTarget(const Invocation& Call, const FileList& Sources, const Text& Destination) {
  const bool IntoDirectory = IsExistingDirectory(Destination.CStr());
  TRY(CheckSources(Call, Sources, Destination, IntoDirectory));

  Copier Copies(Call, Call.Has(u"-q") || gShell->BatchIsActive() ? Copier::kQuiet : Copier::kAsking);
  for (const EFI_SHELL_FILE_INFO& Source : Sources) {
    if (IsDotEntry(Source.FileName))
      continue;
    Text Target = TRY(IntoDirectory ? JoinPath(Destination, Source.FileName) : AbsolutePath(Destination));
    PlatPathCleanUp(Target);
    // Asked to bring a file here that is here already.
    if (Call.Count() == 1 && !IsDirectory(*Source.Info) && Target == Source.FullName)
      continue;
    TRY(CheckTarget(Call, Source, Target));
    TRY(Copies.CopyOneItem(Source.FullName, *Source.Info, Target));
  }
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdCp(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-r"}, {u"-q"}};
  const Invocation Call(Level2, u"cp", kOptions, {.Least = 1});
  if (!Call)
    return Call.Status();
  const auto [Patterns, Destination] = TRY(SourcesAndDestination(Call));

  FileList Sources;
  for (const CHAR16* const Pattern : Patterns) {
    if (IsBreakRequested())
      return SHELL_ABORTED;
    if (EFI_ERROR(Sources.Add(Pattern)))
      return Call.Fail(SHELL_NOT_FOUND, Level2Text.FileNotFound, Pattern);
  }
  TRY(CopyListToTarget(Call, Sources, TRY(ResolveCopyTarget(Call, Destination))));
  if (IsBreakRequested())
    return SHELL_ABORTED;
  Call.Print(Level2Text.Ok);
  return SHELL_SUCCESS;
}
