// Places are found through device paths, the way that files are opened.
#include "shell/library/Trees.h"

#include "lib/base/Debug.h"
#include "lib/base/DevicePath.h"
#include "lib/base/Path.h"
#include "shell/library/Binding.h"
#include "shell/library/Collation.h"
#include "shell/library/FileSearch.h"

Result<FilePlace> FilePlace::Of(const CHAR16* Path) {
  const Owned Whole(gShell->GetDevicePathFromFilePath(Path));
  if (!Whole)
    return Failure(EFI_NOT_FOUND);
  const auto Volume = TRY(LocateDevicePath(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, Whole.Get()));
  Text Below;
  for (const DevicePathNode Node : Volume.Rest)
    Below.Append(u'\\').Append(TRY(Node.FileName()));
  TRY(Below);
  PlatPathCleanUp(Below);
  if (Below.View().ends_with(u'\\'))
    Below.Truncate(Below.size() - 1);
  return FilePlace{Volume.Handle, std::move(Below)};
}

// With no memory to tell, the answer is the one that makes a command refuse.
bool FilePlace::Holds(const FilePlace& Inner) const {
  const TextView Other = Inner.PathFromRoot;
  const UINTN Length = PathFromRoot.size();
  if (Volume != Inner.Volume || Other.size() < Length || (Other.size() > Length && Other[Length] != u'\\'))
    return false;
  const Text Leading(Other.substr(0, Length));
  return EFI_ERROR(Leading.Status()) || SameName(Leading.CStr(), PathFromRoot.CStr());
}

bool FilePlace::HoldsCurrentDirectory() const {
  const CHAR16* const Current = QueryCurrentDirectory();
  if (Current == nullptr)
    return false;
  const auto Here = Of(Current);
  return Here ? Holds(*Here) : Here.error() == EFI_OUT_OF_RESOURCES;
}

Result<Text> JoinPath(TextView Directory, TextView Name) {
  Text Joined = TRY(Format(u"%s\\%s", Directory, Name));
  PlatPathCleanUp(Joined);
  return Joined;
}

Result<Vector<Owned<EFI_FILE_INFO>>> ReadDirectory(const CHAR16* Path) {
  const ShellFile Directory = TRY(OpenFileByPath(Path));
  Vector<Owned<EFI_FILE_INFO>> Entries;
  while (auto Entry = TRY(PlatFileFindNext(AsFileProtocol(Directory.Get()))))
    if (!IsDotEntry(Entry->FileName))
      TRY(Entries.Append(std::move(Entry)));
  return Entries;
}

Result<std::optional<TreeWalk::Step>> TreeWalk::Next() {
  if (!std::exchange(mBegun, true)) {
    TRY(mPath.Assign(mTopPath));
    mArrival = &mTopInfo;
    return Step{mPath.CStr(), mTopInfo, 0, false};
  }
  mArrival = nullptr;
  if (mLevels.empty())
    return std::nullopt;

  Level& Current = mLevels.back();
  const UINTN Depth = mLevels.size();
  mPath.Truncate(Current.PathLength);
  if (Current.Next == Current.Entries.size()) {
    const EFI_FILE_INFO& Directory = *Current.Info;
    mLevels.Truncate(Depth - 1);
    return Step{mPath.CStr(), Directory, Depth - 1, true};
  }
  const EFI_FILE_INFO& Entry = *Current.Entries[Current.Next++];
  if (!mPath.View().ends_with(u'\\'))
    mPath.Append(u'\\');
  TRY(mPath.Append(Entry.FileName));
  mArrival = &Entry;
  return Step{mPath.CStr(), Entry, Depth, false};
}

Result<UINTN> TreeWalk::Enter() {
  ASSERT(mArrival != nullptr && IsDirectory(*mArrival));
  auto Entries = TRY(ReadDirectory(mPath.CStr()));
  const UINTN Count = Entries.size();
  TRY(mLevels.Append(Level{std::exchange(mArrival, nullptr), mPath.size(), std::move(Entries)}));
  return Count;
}
