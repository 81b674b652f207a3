// If the power fails half-way, the old file is found beside its place as KEPTnnnn.OLD.
#include "shell/library/Replacement.h"

#include "lib/base/Path.h"

namespace {

Result<Text> UnusedNameBeside(TextView Path) {
  const TextView Directory = PathBeforeLastItem(Path);
  for (UINTN Number = 0; Number <= MAX_UINT16; ++Number) {
    Text Candidate = TRY(Format(u"%sKEPT%04X.OLD", Directory, Number));
    const EFI_STATUS Status = StatusOf(OpenFileByPath(Candidate.CStr()));
    if (Status == EFI_NOT_FOUND)
      return Candidate;
    TRY(Status);
  }
  return Failure(EFI_VOLUME_FULL);
}

EFI_STATUS WriteCopy(const ShellFile& Original, const Text& To) {
  constexpr UINTN kChunkSize = 16 * 1024;
  Buffer Chunk = TRY(Buffer::OfSize(kChunkSize));
  ShellFile Copy = TRY(OpenFileByPath(To.CStr(), kOpenOrCreate));
  while (const UINTN Size = TRY(ReadOpenFile(Original.Get(), Chunk)))
    TRY(WriteOpenFile(Copy.Get(), {Chunk.data(), Size}));
  TRY(FlushOpenFile(Copy.Get()));
  return Copy.Close();
}

// Both paths are in one directory, and nothing is at To. After a failure that is still so.
EFI_STATUS MoveAside(const Text& From, const Text& To, Replacement::Means Means) {
  ShellFile Original = TRY(OpenFileByPath(From.CStr(), kOpenToWrite));
  EFI_STATUS Status = RenameOpenFile(Original.Get(), PathLastItem(To));
  if (!EFI_ERROR(Status) || Means == Replacement::kByRenaming)
    return Status;
  if (IsDirectory(*TRY(GetOpenFileInfo(Original.Get()))))
    return Status;

  Status = WriteCopy(Original, To);
  if (Status == EFI_SUCCESS && Original.Delete() != EFI_SUCCESS)
    Status = EFI_ACCESS_DENIED;
  if (Status != EFI_SUCCESS)
    DeleteFileIfPresent(To.CStr());
  return Status;
}

}  // namespace

Result<Replacement> Replacement::Begin(TextView Path, Means SetAside) {
  Text Place = TRY(Text(Path));
  Replacement Begun;
  if (const EFI_STATUS Old = StatusOf(OpenFileByPath(Place.CStr())); Old != EFI_NOT_FOUND) {
    TRY(Old);
    Begun.mKeptPath = TRY(UnusedNameBeside(Place));
    TRY(MoveAside(Place, Begun.mKeptPath, SetAside));
  }
  Begun.mPath = std::move(Place);
  return Begun;
}

void Replacement::Commit() {
  mPath = {};
  if (!mKeptPath.empty())
    DeleteFileIfPresent(mKeptPath.CStr());
}

Replacement::~Replacement() {
  if (!mPath.empty() && !EFI_ERROR(DeleteFileIfPresent(mPath.CStr())) && !mKeptPath.empty())
    MoveAside(mKeptPath, mPath, kByRenamingOrCopying);
}

EFI_STATUS RenameOpenFile(SHELL_FILE_HANDLE Handle, TextView NewName) {
  const auto Old = TRY(GetOpenFileInfo(Handle));
  const UINTN Size = SIZE_OF_EFI_FILE_INFO + (NewName.size() + 1) * sizeof(CHAR16);
  const auto New = TRY(MakeSized<EFI_FILE_INFO>(Size));
  PlatMemCopy(New.Get(), Old.Get(), SIZE_OF_EFI_FILE_INFO);
  std::ranges::copy(NewName, New->FileName);
  New->Size = Size;
  return SetOpenFileInfo(Handle, *New);
}
