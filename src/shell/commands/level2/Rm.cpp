// rm deletes depth first, and never a root or what holds the current directory.
#include "shell/commands/level2/Rm.h"

#include "shell/library/FileSearch.h"
#include "shell/library/Prompt.h"
#include "shell/library/Trees.h"

namespace {

struct Deleter {
  SHELL_STATUS DeleteEntry(EFI_SHELL_FILE_INFO& Entry) {
    ShellFile(std::exchange(Entry.Handle, nullptr)).Close();
    TreeWalk Walk(Entry.FullName, *Entry.Info);
    for (;;) {
      const auto Step = Walk.Next();
      if (!Step)
        return Call.FailPlainly(ToShellStatus(Step.error()), RmText.DeleteError, Step.error());
      if (!*Step)
        return SHELL_SUCCESS;
      TRY(Visit(Walk, **Step));
    }
  }

  // A directory goes after what it holds.
  SHELL_STATUS Visit(TreeWalk& Walk, const TreeWalk::Step& Step) {
    if (Step.Leaving)
      return Delete(Step.Path);
    if (Step.Depth > 0 && (Interrupted = IsBreakRequested()))
      return SHELL_ABORTED;
    if (IsReadOnly(Step.Info))
      return Call.Fail(SHELL_ACCESS_DENIED, RmText.ReadOnly, Step.Path);
    return IsDirectory(Step.Info) ? EnterDirectory(Walk, Step.Path) : Delete(Step.Path);
  }

  SHELL_STATUS EnterDirectory(TreeWalk& Walk, const CHAR16* Directory) {
    const auto Count = Walk.Enter();
    if (!Count) {
      const SHELL_STATUS Status = Count.error() == EFI_OUT_OF_RESOURCES ? SHELL_OUT_OF_RESOURCES : SHELL_DEVICE_ERROR;
      return Call.FailPlainly(Status, RmText.DeleteError, Count.error());
    }
    if (*Count == 0 || Quiet)
      return SHELL_SUCCESS;
    Call.Print(RmText.RemoveSubtree, Directory);
    const auto Answer = PromptForAnswer(PROMPT_YES_NO);
    Interrupted |= !Answer;
    return Answer.value_or(ANSWER_NO) == ANSWER_YES ? SHELL_SUCCESS : SHELL_ABORTED;
  }

  SHELL_STATUS Delete(const CHAR16* Path) {
    auto Doomed = OpenFileByPath(Path, kOpenToWrite);
    if (!Doomed)
      return Call.FailPlainly(ToShellStatus(Doomed.error()), RmText.CannotOpen, Doomed.error());
    if (!Quiet)
      Call.Print(RmText.Deleting, Path);
    if (const EFI_STATUS Status = Doomed->Delete(); Status != EFI_SUCCESS)
      return Call.FailPlainly(SHELL_ACCESS_DENIED, RmText.DeleteError, Status);
    if (!Quiet)
      Call.Print(RmText.Deleted);
    return SHELL_SUCCESS;
  }

  const Invocation& Call;
  const bool Quiet;
  bool Interrupted = false;  // A "no" spares one directory, but Ctrl-C ends the command.
};

}  // namespace

SHELL_STATUS DeleteTree(const Invocation& Call, EFI_SHELL_FILE_INFO& Entry, bool Quiet) {
  return Deleter{Call, Quiet}.DeleteEntry(Entry);
}

SHELL_STATUS CmdRm(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-q"}};
  const Invocation Call(Level2, u"rm", kOptions, {.Least = 1});
  if (!Call)
    return Call.Status();

  FileList Entries;
  for (const CHAR16* const Pattern : Call.Arguments())
    if (EFI_ERROR(Entries.Add(Pattern, kOpenToWrite)))
      return Call.Fail(SHELL_NOT_FOUND, Level2Text.FileNotFound, Pattern);

  Deleter Deletion{Call, Call.Has(u"-q")};
  SHELL_STATUS Outcome = SHELL_SUCCESS;
  for (EFI_SHELL_FILE_INFO& Entry : Entries) {
    if (IsDotEntry(Entry.FileName))
      continue;
    if (Deletion.Interrupted || IsBreakRequested())
      return SHELL_ABORTED;
    if (EFI_ERROR(Entry.Status) && !IsReadOnly(*Entry.Info))
      return Call.FailPlainly(SHELL_ACCESS_DENIED, RmText.CannotOpen, Entry.Status);
    if (const FilePlace Place = TRY(FilePlace::Of(Entry.FullName));
        Place.PathFromRoot.empty() || Place.HoldsCurrentDirectory())
      return Call.FailPlainly(SHELL_INVALID_PARAMETER, RmText.InvalidTarget, Entry.FullName);
    if (const SHELL_STATUS Status = Deletion.DeleteEntry(Entry); Status != SHELL_SUCCESS)
      Outcome = Status;
  }
  return Outcome;
}
