// An old file is set aside while the new one is written, so a failure or a Ctrl-C at any point loses nothing.
#include "shell/commands/level2/Copier.h"

#include "shell/commands/level2/Cp.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Mappings.h"
#include "shell/library/Prompt.h"

namespace {

constexpr UINTN kChunkSize = 64 * 1024;

// The question goes to the root of the volume, since the file at Path may not exist yet.
Result<UINT64> FreeSpaceFor(TextView Path) {
  const ShellFile Root = TRY(OpenFileByPath(TRY(JoinPath(MapNameOf(Path), {})).CStr()));
  const auto Volume = TRY(GetFileSystemInfo(AsFileProtocol(Root.Get())));
  return Volume->FreeSpace;
}

Result<Owned<EFI_FILE_INFO>> InfoOf(const Text& Path) {
  const ShellFile Opened = TRY(OpenFileByPath(Path.CStr()));
  return GetOpenFileInfo(Opened.Get());
}

}  // namespace

Result<std::pair<WordList, const CHAR16*>> SourcesAndDestination(const Invocation& Call) {
  const WordList Words = Call.Arguments();
  // With "a b c" the sources are a and b and the destination is c; a single word is a source for
  // the current directory.
  if (Words.size() > 1)
    return std::pair(Words.first(Words.size() - 1), Words.back());
  if (const CHAR16* const Current = QueryCurrentDirectory())
    return std::pair(Words, Current);
  return Call.Fail(SHELL_INVALID_PARAMETER, Level2Text.NoCurrentDirectory);
}

Result<bool> OverwriteQuestion::Ask(const Invocation& Call) {
  if (mAll)
    return true;
  const auto Answer = PromptForAnswerHii(PROMPT_YES_NO_ALL_CANCEL, Call.HiiHandle(), CpText.Overwrite);
  // A prompt that gave no answer counts as a cancel, and this test must come before Answer is read
  // below. The failure ends the copy, whereas a returned false passes over one item.
  if (Answer.value_or(ANSWER_CANCEL) == ANSWER_CANCEL)
    return Failure(EFI_ABORTED);
  mAll = *Answer == ANSWER_ALL;
  return *Answer != ANSWER_NO;
}

// The latest change is undone first, so a new directory is empty when its turn comes.
Copier::~Copier() {
  while (!mChanges.empty())
    mChanges.TakeLast();
}

void Copier::Commit() {
  // Each change is committed before the list is cleared, because a change dropped without that is
  // undone.
  for (Replacement& Change : mChanges)
    Change.Commit();
  mChanges.Clear();
}

EFI_STATUS Copier::BeginChange(const Text& Destination) {
  // The room in the list is made first, so that once the old file has been set aside, recording
  // the change does not fail for lack of memory.
  TRY(mChanges.Reserve(mChanges.size() + 1));
  return mChanges.Append(TRY(Replacement::Begin(Destination)));
}

// A directory is made before what goes into it. Where each directory that the walk is in goes is kept beside it.
SHELL_STATUS Copier::CopyOneItem(const CHAR16* Source, const EFI_FILE_INFO& Info, const Text& Destination) {
  TreeWalk Walk(Source, Info);
  Vector<Text> Into;
  for (;;) {
    const auto Step = Walk.Next();
    if (!Step)
      return NoMemory();
    if (!*Step)
      return SHELL_SUCCESS;
    // Into holds one entry for each directory entered and not yet left, so this must match the
    // Append in CopyStep one for one.
    if ((*Step)->Leaving) {
      Into.TakeLast();
      continue;
    }
    // The first item becomes Destination itself, and later ones go below the innermost open
    // directory. Copying a tree that holds sub\f to fs0:\d gives fs0:\d, then fs0:\d\sub, then
    // fs0:\d\sub\f.
    auto Target = Into.empty() ? Checked(Text(Destination.View())) : JoinPath(Into.back(), (*Step)->Info.FileName);
    if (!Target)
      return NoMemory();
    TRY(CopyStep(Walk, **Step, std::move(*Target), Into));
  }
}

SHELL_STATUS Copier::CopyStep(TreeWalk& Walk, const TreeWalk::Step& Step, Text Destination, Vector<Text>& Into) {
  if (IsBreakRequested())
    return SHELL_ABORTED;
  if (mManner == kAsking) {
    mCall.Print(CpText.Copying, Step.Path, Destination);
    // Answering no for a directory returns before Walk.Enter and leaves Into untouched, so the two
    // stay in step.
    if (OpenFileByPath(Destination.CStr()).has_value() && !TRY(mQuestion.Ask(mCall)))
      return SHELL_SUCCESS;
  }
  if (!IsDirectory(Step.Info)) {
    TRY(CopyFile(Step.Path, Step.Info.FileSize, Destination));
    // Under kAllOrNothing the changes pile up until Commit is called from elsewhere, and a failure
    // before that undoes them all. Otherwise each finished file is final.
    if (mManner != kAllOrNothing)
      Commit();
    return SHELL_SUCCESS;
  }

  TRY(CreateDirectory(Destination));
  if (const auto Entered = Walk.Enter(); !Entered)
    return Entered.error() == EFI_OUT_OF_RESOURCES
               ? NoMemory()
               : mCall.Fail(ToShellStatus(Entered.error()), CpText.ReadError, Step.Path);
  return EFI_ERROR(Into.Append(std::move(Destination))) ? NoMemory() : SHELL_SUCCESS;
}

SHELL_STATUS Copier::CreateDirectory(const Text& Destination) {
  const auto Create = [&]() -> EFI_STATUS {
    if (IsExistingFile(Destination.CStr()))
      return EFI_ACCESS_DENIED;
    // A directory that was already there is used as it is and not recorded, so undoing the copy
    // leaves it in place.
    if (IsExistingDirectory(Destination.CStr()))
      return EFI_SUCCESS;
    if (mManner == kAllOrNothing)
      TRY(BeginChange(Destination));
    return StatusOf(MakeDirectory(Destination.CStr()));
  };
  return EFI_ERROR(Create()) ? mCall.Fail(SHELL_ACCESS_DENIED, CpText.CannotCreateDirectory, Destination)
                             : SHELL_SUCCESS;
}

SHELL_STATUS Copier::NoMemory() const { return mCall.Fail(SHELL_OUT_OF_RESOURCES, Level2Text.AllocationFailed); }

SHELL_STATUS Copier::CopyFile(const CHAR16* Source, UINT64 Size, const Text& Destination) {
  // The source is opened before MakeRoom touches the destination, so a source that cannot be
  // opened costs the old file nothing.
  const auto From = OpenFileByPath(Source);
  if (!From)
    return mCall.Fail(SHELL_ACCESS_DENIED, CpText.CannotOpenSource, Source);
  if (EFI_ERROR(mChunk.Resize(kChunkSize)))
    return NoMemory();
  TRY(MakeRoom(Destination, Size));
  return CopyBytes(*From, Source, Size, Destination);
}

// Where only the old file's room makes the new one fit, cp gives the old one up: it still has its source.
SHELL_STATUS Copier::MakeRoom(const Text& Destination, UINT64 Size) {
  const auto Old = InfoOf(Destination);
  if (Old && (IsDirectory(**Old) || IsReadOnly(**Old)))
    return mCall.Fail(SHELL_ACCESS_DENIED, CpText.CannotCreateFile, Destination);

  // When the free space cannot be learned it counts as unlimited, and the copy is simply tried.
  const UINT64 Free = FreeSpaceFor(Destination).value_or(MAX_UINT64);
  EFI_STATUS Status = Free >= Size ? BeginChange(Destination) : EFI_VOLUME_FULL;
  // With 100 bytes to write, an old file of 80 and 30 free, the missing 20 fit once the old file
  // is gone. The min keeps the unsigned subtraction from wrapping when the old file is the larger
  // one.
  if (Status == EFI_VOLUME_FULL && Old && mManner != kAllOrNothing && Size - std::min(Size, (*Old)->FileSize) <= Free) {
    Status = DeleteFileIfPresent(Destination.CStr());
    Status = EFI_ERROR(Status) ? Status : BeginChange(Destination);
  }
  if (Status == EFI_VOLUME_FULL)
    return mCall.Fail(SHELL_VOLUME_FULL, CpText.NoRoom);
  return EFI_ERROR(Status) ? mCall.Fail(SHELL_ACCESS_DENIED, CpText.CannotCreateFile, Destination) : SHELL_SUCCESS;
}

SHELL_STATUS Copier::CopyBytes(const ShellFile& From, const CHAR16* Source, UINT64 Size, const Text& Destination) {
  auto To = OpenFileByPath(Destination.CStr(), kOpenOrCreate);
  if (!To)
    return mCall.Fail(SHELL_ACCESS_DENIED, CpText.CannotCreateFile, Destination);
  const auto Written = [&](EFI_STATUS Status) -> SHELL_STATUS {
    return EFI_ERROR(Status) ? mCall.Fail(ToShellStatus(Status), CpText.WriteError, Destination) : SHELL_SUCCESS;
  };

  for (UINT64 Copied = 0;;) {
    if (IsBreakRequested())
      return SHELL_ABORTED;
    const auto Count = ReadOpenFile(From.Get(), mChunk);
    // An end before Size bytes is a read error, not a short copy. A source of 100000 bytes gives
    // 65536, then 34464, then the 0 that ends the loop.
    if (!Count || (*Count == 0 && Copied < Size))
      return mCall.Fail(Count ? SHELL_DEVICE_ERROR : ToShellStatus(Count.error()), CpText.ReadError, Source);
    if (*Count == 0)
      break;
    TRY(Written(WriteOpenFile(To->Get(), {mChunk.data(), *Count})));
    Copied += *Count;
  }
  TRY(Written(FlushOpenFile(To->Get())));
  // Flushing and closing can still report a failed write, and both are checked before CopyStep may
  // commit and give up the old file.
  return Written(To->Close());
}
