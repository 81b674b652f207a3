// A handle on a file or directory of a volume: the file protocol (UEFI 13.5).
#include "platform/host/devices/storage/VolumeFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "lib/base/Protocol.h"
#include "platform/host/devices/storage/FatName.h"

namespace {

// Describe gives this as the size of every directory and rounds file sizes up to it. SetFileInfo
// accepts no other size for a directory, so a record that was read can be set back unchanged.
constexpr UINT32 kClusterSize = 4096;
constexpr size_t kLongestLabel = 11;
constexpr UINT64 kEndOfFile = MAX_UINT64;
constexpr UINT64 kReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
constexpr int kHostEpochYear = 1900;
constexpr UINT32 kNanosecondsPerSecond = 1'000'000'000;

// The years that FAT holds, 1980 to 2107.
constexpr time_t kEarliestTime =
    std::chrono::sys_seconds(std::chrono::sys_days(std::chrono::year(1980) / 1 / 1)).time_since_epoch().count();
constexpr time_t kLatestTime =
    std::chrono::sys_seconds(std::chrono::sys_days(std::chrono::year(2108) / 1 / 1)).time_since_epoch().count() - 1;

// FAT keeps the reading of the clock, with no zone. A host file dated outside FAT's years shows the nearest time that
// FAT could hold, which a program may set back unchanged.
EFI_TIME ToEfiTime(time_t Seconds) {
  Seconds = std::clamp(Seconds, kEarliestTime, kLatestTime);
  tm Time{};
  gmtime_r(&Seconds, &Time);
  // tm counts years from 1900 and months from 0, so tm_year 80 and tm_mon 0 become January 1980.
  // Fields not named here are zero.
  return {.Year = static_cast<UINT16>(Time.tm_year + kHostEpochYear),
          .Month = static_cast<UINT8>(Time.tm_mon + 1),
          .Day = static_cast<UINT8>(Time.tm_mday),
          .Hour = static_cast<UINT8>(Time.tm_hour),
          .Minute = static_cast<UINT8>(Time.tm_min),
          .Second = static_cast<UINT8>(Time.tm_sec),
          .TimeZone = EFI_UNSPECIFIED_TIMEZONE};
}

// The comparison stops before Pad1, so it covers the year down to the second and ignores
// nanoseconds, zone and daylight flags.
bool IsSameReading(const EFI_TIME& One, const EFI_TIME& Other) {
  return std::memcmp(&One, &Other, offsetof(EFI_TIME, Pad1)) == 0;
}

// Fields out of their range carry over, as into the next day.
time_t SecondsOf(const EFI_TIME& Time) {
  // The values follow the order of tm's fields, seconds first. timegm normalizes them as UTC: 31
  // April comes out as 1 May, which ToHostTime uses to detect dates that do not exist.
  tm Fields{Time.Second, Time.Minute, Time.Hour, Time.Day, Time.Month - 1, Time.Year - kHostEpochYear};
  return timegm(&Fields);
}

// A time of zeros stands for the old one, and so does the time shown for it.
Result<time_t> ToHostTime(const EFI_TIME& Time, time_t Old) {
  // Only the year is looked at, so a year of zero keeps the old time whatever the other fields
  // hold.
  if (Time.Year == 0)
    return Old;
  // Nanoseconds are checked for range but then dropped, since a host time here is in whole
  // seconds.
  if (Time.Nanosecond >= kNanosecondsPerSecond)
    return Failure(EFI_INVALID_PARAMETER);
  // This must come before the conversion. A host file from 1975 is shown as 1 January 1980, and
  // setting that reading back returns the time of 1975 instead of moving the file to 1980.
  if (IsSameReading(Time, ToEfiTime(Old)))
    return Old;
  const time_t Seconds = SecondsOf(Time);
  // Converting back exposes fields that carried over: 31 April returns as 1 May, differs from what
  // was given and is refused.
  if (Seconds < kEarliestTime || Seconds > kLatestTime || !IsSameReading(ToEfiTime(Seconds), Time))
    return Failure(EFI_INVALID_PARAMETER);
  return Seconds;
}

// Every information record is a fixed part and a name.
constexpr UINTN RecordSize(UINTN FixedSize, std::u16string_view Name) {
  // The added one is the terminating null: a name of two characters takes six bytes.
  return FixedSize + (Name.size() + 1) * sizeof(CHAR16);
}

EFI_STATUS HandOver(const void* Fixed, UINTN FixedSize, std::u16string_view Name, UINTN* BufferSize, void* Buffer) {
  const UINTN Size = RecordSize(FixedSize, Name);
  // The needed size is stored on every path from here, and the caller's old size is what gets
  // compared. This test precedes the one for a null buffer so that a caller can ask for the size
  // with zero and no buffer.
  if (std::exchange(*BufferSize, Size) < Size)
    return EFI_BUFFER_TOO_SMALL;
  if (Buffer == nullptr)
    return EFI_INVALID_PARAMETER;
  // For a bare label Fixed is null and FixedSize zero; nothing is copied then, and Rest is the
  // start of the buffer.
  char* const Rest = std::copy_n(static_cast<const char*>(Fixed), FixedSize, static_cast<char*>(Buffer));
  // A view need not end with a null, so the name goes through a string, whose terminator is part
  // of the bytes copied.
  std::memcpy(Rest, std::u16string(Name).c_str(), Size - FixedSize);
  return EFI_SUCCESS;
}

// The result is a view into the caller's buffer and is valid only as long as that buffer is.
Result<std::u16string_view> NameInRecord(UINTN FixedSize, UINTN BufferSize, const void* Buffer) {
  if (BufferSize < RecordSize(FixedSize, u""))
    return Failure(EFI_BAD_BUFFER_SIZE);
  const std::u16string_view Rest(static_cast<const CHAR16*>(Buffer) + FixedSize / sizeof(CHAR16),
                                 (BufferSize - FixedSize) / sizeof(CHAR16));
  // The terminator has to lie within BufferSize. Whatever follows the first null is ignored.
  if (!Rest.contains(u'\0'))
    return Failure(EFI_BAD_BUFFER_SIZE);
  return Rest.substr(0, Rest.find(u'\0'));
}

}  // namespace

// The base is filled by position, so the methods must stay in the order of EFI_FILE_PROTOCOL's
// fields. Handles on one volume share its tree, while position, listing and write permission
// belong to each handle.
VolumeFile::VolumeFile(Volume& Volume, NodePointer Node, bool Writable)
    : EFI_FILE_PROTOCOL{EFI_FILE_PROTOCOL_REVISION,         Method<&VolumeFile::OnOpen>,
                        Method<&VolumeFile::OnClose>,       Method<&VolumeFile::OnDelete>,
                        Method<&VolumeFile::OnRead>,        Method<&VolumeFile::OnWrite>,
                        Method<&VolumeFile::OnGetPosition>, Method<&VolumeFile::OnSetPosition>,
                        Method<&VolumeFile::OnGetInfo>,     Method<&VolumeFile::OnSetInfo>,
                        Method<&VolumeFile::OnFlush>},
      mVolume(Volume),
      mTree(Volume.mTree),
      mNode(std::move(Node)),
      mWritable(Writable) {}

EFI_STATUS VolumeFile::OnOpen(EFI_FILE_PROTOCOL** NewHandle, const CHAR16* FileName, UINT64 OpenMode,
                              UINT64 Attributes) {
  // Modes are compared whole, so just three pass: read, read with write, and read with write and
  // create. Attributes matter only to the last.
  const bool MayCreate = OpenMode == (kReadWrite | EFI_FILE_MODE_CREATE);
  const bool Writable = MayCreate || OpenMode == kReadWrite;
  if (NewHandle == nullptr || FileName == nullptr || (!Writable && OpenMode != EFI_FILE_MODE_READ) ||
      (MayCreate && (Attributes & ~EFI_FILE_VALID_ATTR) != 0))
    return EFI_INVALID_PARAMETER;
  if (Writable && mVolume.IsReadOnly())
    return EFI_WRITE_PROTECTED;
  if (mVolume.Faults.Open.Strikes())
    return EFI_DEVICE_ERROR;

  Place Where = TRY(Resolve(mNode, FileName));
  if (!Where.Node) {
    if (!MayCreate)
      return EFI_NOT_FOUND;
    // The read-only test below is for files that already existed, so a file created as read-only
    // still gets a writable handle.
    Where.Node = TRY(Create(Where, Attributes));
  } else if (Writable && !Where.Node->IsDirectory) {
    const FileFacts Facts = TRY(mTree.Facts(Where.Node));
    if ((Facts.Attributes & EFI_FILE_READ_ONLY) != 0)
      return EFI_ACCESS_DENIED;
  }
  *NewHandle = mVolume.AddFile(Where.Node, Writable);
  return EFI_SUCCESS;
}

// A path that ends with a backslash names a directory, as on FAT: "File.txt\" opens nothing, and a new name so written
// is made only as a directory.
Result<VolumeFile::Place> VolumeFile::Resolve(const NodePointer& Start, std::u16string_view Path) {
  Place Where{Path.starts_with(u'\\') ? mTree.Root() : Start};
  // This is noted now because the loop consumes the path.
  Where.NamesDirectory = Path.ends_with(u'\\');
  while (!Path.empty()) {
    const std::u16string_view Element = Path.substr(0, Path.find(u'\\'));
    // The last element has no backslash after it, hence the limit: for "a\b" the first step
    // removes two characters and the second just one.
    Path.remove_prefix(std::min(Element.size() + 1, Path.size()));
    // Leading, doubled and trailing backslashes give empty elements, which change nothing.
    if (Element.empty())
      continue;
    // The element before this one was not found. Only the last element of a path may be missing.
    if (!Where.Node)
      return Failure(EFI_NOT_FOUND);

    // The right side is built before it is assigned, so the node reached so far becomes the
    // directory, and Node stays null until the step succeeds.
    Where = {nullptr, Where.Node, TrimFatName(Element), Where.NamesDirectory};
    // A missing name is no error in itself: Node stays null, and Directory and Name tell Create or
    // FindNewPlace where it would go. It is an error under something that is not a directory, and
    // for "..".
    if (const auto Next = Step(Where.Directory, Where.Name))
      Where.Node = *Next;
    else if (Next.error() != EFI_NOT_FOUND || !Where.Directory->IsDirectory || Where.Name == u"..")
      return Failure(Next.error());
  }
  if (Where.NamesDirectory && Where.Node && !Where.Node->IsDirectory)
    return Failure(EFI_NOT_FOUND);
  return Where;
}

Result<NodePointer> VolumeFile::Step(const NodePointer& From, std::u16string_view Name) {
  if (Name == u".")
    return From;
  // The root has no parent, so there ".." goes on to Find like an ordinary name.
  if (Name == u".." && From->Parent)
    return From->Parent;
  return mTree.Find(From, Name);
}

Result<NodePointer> VolumeFile::Create(const Place& Where, UINT64 Attributes) {
  const bool IsDirectory = (Attributes & EFI_FILE_DIRECTORY) != 0;
  if (!IsFatName(Where.Name) || (Where.NamesDirectory && !IsDirectory))
    return Failure(EFI_INVALID_PARAMETER);
  // A file is not refused here; OnWrite and SetFileInfo check the room when it grows.
  if (IsDirectory && mVolume.Faults.FreeBytes == 0)
    return Failure(EFI_VOLUME_FULL);
  NodePointer Node = TRY(mTree.Create(Where.Directory, Where.Name, IsDirectory));
  // Whoever creates a read-only file may still fill it.
  TRY(mTree.Open(Node, true));
  const time_t Time = Now();
  // New files start with the archive attribute, directories do not. The narrowing loses nothing,
  // because OnOpen has refused bits outside EFI_FILE_VALID_ATTR.
  TRY(mTree.SetFacts(Node,
                     {0, static_cast<UINT8>(Attributes | (IsDirectory ? 0 : EFI_FILE_ARCHIVE)), Time, Time, Time}));
  return Node;
}

EFI_STATUS VolumeFile::OnClose() {
  // The map owns this object, so erasing the entry destroys it. No member may be touched
  // afterwards.
  mVolume.mFiles.erase(this);
  return EFI_SUCCESS;
}

EFI_STATUS VolumeFile::OnDelete() {
  const EFI_STATUS Status = Remove();
  // The handle is closed whether or not the removal worked. Only the local status can be read
  // after this.
  OnClose();
  return EFI_ERROR(Status) ? EFI_WARN_DELETE_FAILURE : EFI_SUCCESS;
}

EFI_STATUS VolumeFile::Remove() {
  TRY(CheckWritable());
  // The facts are taken before the removal because the size is still needed for the accounting
  // after it.
  const FileFacts Facts = TRY(mTree.Facts(mNode));
  // The root, which has no parent, cannot be deleted. The fault is consulted last, only for a
  // deletion that nothing else refuses.
  if (!mNode->Parent || (Facts.Attributes & EFI_FILE_READ_ONLY) != 0 || mVolume.Faults.Delete.Strikes())
    return EFI_ACCESS_DENIED;
  TRY(mTree.Remove(mNode));
  mVolume.NoteResize(mNode->IsDirectory ? 0 : Facts.Size, 0);
  return EFI_SUCCESS;
}

EFI_STATUS VolumeFile::OnRead(UINTN* BufferSize, void* Buffer) {
  if (BufferSize == nullptr || (Buffer == nullptr && *BufferSize != 0))
    return EFI_INVALID_PARAMETER;
  if (mVolume.Faults.Read.Strikes())
    return EFI_DEVICE_ERROR;
  if (mNode->IsDirectory)
    return ReadEntry(BufferSize, Buffer);

  const int File = TRY(mTree.Open(mNode));
  const UINT64 Size = lseek(File, 0, SEEK_END);
  // A position exactly at the end is allowed and reads zero bytes; one beyond it is an error. With
  // size 10 and position 8, a request for 4 bytes is cut to 2, and the next read gives 0.
  if (mPosition > Size)
    return EFI_DEVICE_ERROR;
  *BufferSize = TRY(ReadAt(File, mPosition, std::min(*BufferSize, Size - mPosition), Buffer));
  mPosition += *BufferSize;
  return EFI_SUCCESS;
}

EFI_STATUS VolumeFile::ReadEntry(UINTN* BufferSize, void* Buffer) {
  if (!mListing) {
    // The names are kept so that mPosition stays a valid index while the directory changes.
    // OnSetPosition drops them, and the next read lists anew.
    mListing = TRY(mTree.List(mNode));
    if (mNode->Parent)
      mListing->insert(mListing->begin(), {u".", u".."});
  }
  for (; mPosition < mListing->size(); ++mPosition) {
    const std::u16string& Name = (*mListing)[mPosition];
    const Result<NodePointer> Entry = Step(mNode, Name);
    if (!Entry && Entry.error() != EFI_NOT_FOUND)
      return Entry.error();
    // The name may have gone since, or may belong to a link and have led to a file that is spelt otherwise.
    if (!Entry || (IsFatName(Name) && (*Entry)->Name != Name))
      continue;
    // If the buffer is too small this returns before the position moves, so the caller can retry
    // the same entry with a larger one.
    TRY(Describe(*Entry, Name, BufferSize, Buffer));
    ++mPosition;
    return EFI_SUCCESS;
  }
  *BufferSize = 0;
  // Success with a size of zero marks the end of the directory, and further reads repeat it.
  return EFI_SUCCESS;
}

EFI_STATUS VolumeFile::OnWrite(UINTN* BufferSize, const void* Buffer) {
  if (BufferSize == nullptr || (Buffer == nullptr && *BufferSize != 0))
    return EFI_INVALID_PARAMETER;
  // The count is cleared first so that each failure below reports that nothing was written.
  const UINTN Size = std::exchange(*BufferSize, 0);
  if (mNode->IsDirectory)
    return EFI_UNSUPPORTED;
  TRY(CheckWritable());
  if (mVolume.Faults.Write.Strikes())
    return EFI_DEVICE_ERROR;
  // This precedes the return for an empty write, so even a write of nothing reports a failure to
  // get the facts.
  FileFacts Facts = TRY(mTree.Facts(mNode));
  if (Size == 0)
    return EFI_SUCCESS;
  // OnSetPosition accepts huge positions, and this keeps the sum below from wrapping: at
  // MAX_UINT64 - 3, a write of 4 bytes is refused.
  if (Size > MAX_UINT64 - mPosition)
    return EFI_VOLUME_FULL;

  // Only bytes past the old end need room. In a file of 10 bytes, 4 bytes at position 8 make it
  // 12, while 4 at position 2 leave it at 10.
  const UINT64 NewSize = std::max(Facts.Size, mPosition + Size);
  TRY(mVolume.CheckRoom(Facts.Size, NewSize));
  const int File = TRY(mTree.Open(mNode, true));
  TRY(WriteAt(File, mPosition, Size, Buffer));
  mVolume.NoteResize(Facts.Size, NewSize);
  mPosition += Size;
  *BufferSize = Size;

  // The data is written even if the host, because the file is somebody else's, will not take the machine's time.
  Facts.Attributes |= EFI_FILE_ARCHIVE;
  // The time is set after the write because the host stamps its own clock on the file as data goes
  // in.
  Facts.Modified = Now();
  static_cast<void>(mTree.SetFacts(mNode, Facts));
  return EFI_SUCCESS;
}

EFI_STATUS VolumeFile::CheckWritable() const {
  // The volume is asked on each call, since its faults can change after the handle was opened. Its
  // state takes precedence over the handle's mode in the status returned.
  if (mVolume.IsReadOnly())
    return EFI_WRITE_PROTECTED;
  return mWritable ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

EFI_STATUS VolumeFile::OnGetPosition(UINT64* Position) {
  if (mNode->IsDirectory)
    return EFI_UNSUPPORTED;
  *Position = mPosition;
  return mNode->Deleted ? EFI_DEVICE_ERROR : EFI_SUCCESS;
}

EFI_STATUS VolumeFile::OnSetPosition(UINT64 Position) {
  if (mNode->IsDirectory && Position != 0)
    return EFI_UNSUPPORTED;
  if (mNode->Deleted)
    return EFI_DEVICE_ERROR;
  mListing.reset();
  // A position past the end is accepted here; OnRead refuses it, and OnWrite extends the file from
  // there.
  mPosition = Position == kEndOfFile ? TRY(mTree.Facts(mNode)).Size : Position;
  return EFI_SUCCESS;
}

EFI_STATUS VolumeFile::OnGetInfo(const EFI_GUID* InformationType, UINTN* BufferSize, void* Buffer) {
  if (InformationType == nullptr || BufferSize == nullptr)
    return EFI_INVALID_PARAMETER;
  if (*InformationType == EFI_FILE_INFO::Guid)
    return Describe(mNode, mNode->Name, BufferSize, Buffer);

  const std::u16string Label = mTree.Label();
  if (*InformationType == EFI_FILE_SYSTEM_VOLUME_LABEL_ID)
    return HandOver(nullptr, 0, Label, BufferSize, Buffer);
  if (*InformationType != EFI_FILE_SYSTEM_INFO::Guid)
    return EFI_UNSUPPORTED;
  const auto [Size, Free] = mVolume.Space();
  // The record's size counts the label that HandOver appends, not just the fixed part.
  const EFI_FILE_SYSTEM_INFO Info{RecordSize(SIZE_OF_EFI_FILE_SYSTEM_INFO, Label), mVolume.IsReadOnly(), Size, Free,
                                  kClusterSize};
  return HandOver(&Info, SIZE_OF_EFI_FILE_SYSTEM_INFO, Label, BufferSize, Buffer);
}

// The name is passed apart from the node because ReadEntry lists "." and ".." under those names,
// not under the node's own.
EFI_STATUS VolumeFile::Describe(const NodePointer& Node, std::u16string_view Name, UINTN* BufferSize, void* Buffer) {
  const FileFacts Facts = TRY(mTree.Facts(Node));
  const UINT64 Size = Node->IsDirectory ? kClusterSize : Facts.Size;
  // PhysicalSize is rounded up to whole clusters: 0 stays 0, 1 and 4096 give 4096, and 4097 gives
  // 8192.
  const EFI_FILE_INFO Info{.Size = RecordSize(SIZE_OF_EFI_FILE_INFO, Name),
                           .FileSize = Size,
                           .PhysicalSize = (Size + kClusterSize - 1) / kClusterSize * kClusterSize,
                           .CreateTime = ToEfiTime(Facts.Created),
                           .LastAccessTime = ToEfiTime(Facts.Accessed),
                           .ModificationTime = ToEfiTime(Facts.Modified),
                           .Attribute = Facts.Attributes};
  return HandOver(&Info, SIZE_OF_EFI_FILE_INFO, Name, BufferSize, Buffer);
}

EFI_STATUS VolumeFile::OnSetInfo(const EFI_GUID* InformationType, UINTN BufferSize, const void* Buffer) {
  if (InformationType == nullptr || Buffer == nullptr)
    return EFI_INVALID_PARAMETER;
  if (mVolume.IsReadOnly())
    return EFI_WRITE_PROTECTED;
  if (mVolume.Faults.SetInfo.Strikes())
    return EFI_DEVICE_ERROR;
  if (*InformationType == EFI_FILE_SYSTEM_VOLUME_LABEL_ID)
    return SetLabel(TRY(NameInRecord(0, BufferSize, Buffer)));
  // Only the label is taken from this record; its sizes and read-only flag are ignored.
  if (*InformationType == EFI_FILE_SYSTEM_INFO::Guid)
    return SetLabel(TRY(NameInRecord(SIZE_OF_EFI_FILE_SYSTEM_INFO, BufferSize, Buffer)));
  if (*InformationType != EFI_FILE_INFO::Guid)
    return EFI_UNSUPPORTED;
  const std::u16string_view Name = TRY(NameInRecord(SIZE_OF_EFI_FILE_INFO, BufferSize, Buffer));
  // NameInRecord has already made sure that the buffer holds the whole fixed part.
  return SetFileInfo(*static_cast<const EFI_FILE_INFO*>(Buffer), Name);
}

EFI_STATUS VolumeFile::SetLabel(std::u16string_view Label) {
  if (Label.size() > kLongestLabel)
    return EFI_UNSUPPORTED;
  mTree.SetLabel(Label);
  return EFI_SUCCESS;
}

// Everything is checked before anything changes. Attributes and times can be set through any handle, as on FAT.
EFI_STATUS VolumeFile::SetFileInfo(const EFI_FILE_INFO& Info, std::u16string_view Name) {
  const FileFacts Old = TRY(mTree.Facts(mNode));
  // A directory keeps its old size here, so the cluster size reported for it never counts as a
  // resize.
  FileFacts New{mNode->IsDirectory ? Old.Size : Info.FileSize, static_cast<UINT8>(Info.Attribute),
                TRY(ToHostTime(Info.CreateTime, Old.Created)), TRY(ToHostTime(Info.LastAccessTime, Old.Accessed)),
                TRY(ToHostTime(Info.ModificationTime, Old.Modified))};
  // The test uses the full value, as the copy in New has lost the bits above the lowest eight.
  if ((Info.Attribute & ~EFI_FILE_VALID_ATTR) != 0)
    return EFI_INVALID_PARAMETER;
  // The exclusive or leaves the bits that would change: from 0x10, a directory, to 0x20 it gives
  // 0x30, which contains the directory bit and is refused.
  if (!mNode->Parent || ((New.Attributes ^ Old.Attributes) & EFI_FILE_DIRECTORY) != 0 ||
      (mNode->IsDirectory && Info.FileSize != kClusterSize))
    return EFI_ACCESS_DENIED;

  const std::optional<Place> NewPlace = TRY(FindNewPlace(Name));
  const bool Reshaped = NewPlace || New.Size != Old.Size;
  // The old attributes decide, so one call cannot both clear the read-only attribute and rename or
  // resize.
  if (Reshaped && (!mWritable || (Old.Attributes & EFI_FILE_READ_ONLY) != 0))
    return EFI_ACCESS_DENIED;
  if (mVolume.Faults.CannotRenameOrResize)
    return Reshaped ? EFI_ACCESS_DENIED : EFI_SUCCESS;
  TRY(mVolume.CheckRoom(Old.Size, New.Size));

  if (NewPlace)
    TRY(mTree.Move(mNode, NewPlace->Directory, NewPlace->Name));
  if (New.Size != Old.Size) {
    TRY(Resize(Old.Size, New.Size));
    // A resize stamps the current time unless the caller supplied a new one.
    New.Modified = New.Modified == Old.Modified ? Now() : New.Modified;
  }
  // The facts go last because the truncation changes the host's modification time, which would
  // otherwise replace the one chosen here.
  return mTree.SetFacts(mNode, New);
}

// Where a name, taken from the file's directory, would move the file; nothing if it is there already.
Result<std::optional<VolumeFile::Place>> VolumeFile::FindNewPlace(std::u16string_view Name) {
  // A plain name stays in the file's directory, while one with a leading backslash starts at the
  // root.
  const Place Where = TRY(Resolve(mNode->Parent, Name));
  // The name belongs to something else. An empty name ends here too, since it resolves to the
  // parent itself.
  if (Where.Node && Where.Node != mNode)
    return Failure(EFI_ACCESS_DENIED);
  // A different spelling that leads to this same node goes on as a rename. A name that FAT could
  // not hold counts as unchanged, so such a file can still have its attributes set.
  if (Where.Node && (Where.Name == mNode->Name || !IsFatName(Where.Name)))
    return std::optional<Place>();
  if (!IsFatName(Where.Name) || (Where.NamesDirectory && !mNode->IsDirectory))
    return Failure(EFI_INVALID_PARAMETER);
  // A directory must not move into itself or below. Moving \A to \A\B\C walks up from B to A,
  // finds the node and refuses.
  for (const FileNode* Above = Where.Directory.get(); Above != nullptr; Above = Above->Parent.get()) {
    if (Above == mNode.get())
      return Failure(EFI_ACCESS_DENIED);
  }
  return std::optional(Where);
}

EFI_STATUS VolumeFile::Resize(UINT64 OldSize, UINT64 NewSize) {
  const int File = TRY(mTree.Open(mNode, true));
  TRY(HostStatus(ftruncate(File, NewSize)));
  // The accounting follows only a truncation that succeeded. The handle's position is left as it
  // was.
  mVolume.NoteResize(OldSize, NewSize);
  return EFI_SUCCESS;
}

// Every write has already gone to the host.
EFI_STATUS VolumeFile::OnFlush() {
  TRY(CheckWritable());
  return mNode->Deleted || mVolume.Faults.Flush.Strikes() ? EFI_DEVICE_ERROR : EFI_SUCCESS;
}

// A clock set outside FAT's years stamps the nearest time that FAT holds.
time_t VolumeFile::Now() const {
  EFI_TIME Time{};
  // If the machine's clock cannot be read, the host's stands in.
  if (EFI_ERROR(mVolume.mRuntime->GetTime(&Time, nullptr)))
    return time(nullptr);
  return std::clamp(SecondsOf(Time), kEarliestTime, kLatestTime);
}
