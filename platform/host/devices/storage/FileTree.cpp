// A directory of the host, seen as FAT would hold it.
#include "platform/host/devices/storage/FileTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>

#include <algorithm>
#include <sstream>
#include <system_error>

#include "platform/host/Unicode.h"
#include "platform/host/devices/storage/FatName.h"
#include "uefi/protocol/SimpleFileSystem.h"

namespace {

// Maps FAT-style names and facts onto a host directory. Handles share FileNodes, which parents
// find again through weak pointers, while descriptors are opened on demand from the parent's and
// cached in mOpen. Lookups without regard to case go through an index for each directory, kept by
// device and inode and trusted while the directory's time of change stands. Any call that opens a
// node can close a descriptor borrowed earlier, which decides the order of steps in several
// methods.
constexpr size_t kMostDescriptors = 8;
// O_NONBLOCK keeps the opening of a pipe from waiting for its other end.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr mode_t kWritePermissions = S_IWUSR | S_IWGRP | S_IWOTH;

constexpr char kLabelKey[] = "user.brimwick.label";
constexpr char kFactsKey[] = "user.brimwick.facts";  // The attributes and the time of creation, in decimal.

struct stat Stat(int File) {
  struct stat Status{};
  fstat(File, &Status);
  return Status;
}

std::pair<dev_t, ino_t> IdOf(const struct stat& Status) { return {Status.st_dev, Status.st_ino}; }

}  // namespace

FileTree::FileTree(const std::filesystem::path& Root)
    : mRoot(std::make_shared<FileNode>(FileNode{.IsDirectory = true})) {
  // The root is opened without O_NOFOLLOW, so it may itself be given as a link.
  mRootDirectory = Descriptor(open(Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!mRootDirectory)
    throw std::system_error(errno, std::generic_category(), Root);
}

Result<std::vector<std::u16string>> FileTree::List(const NodePointer& Directory) {
  const int File = TRY(Open(Directory));
  // Reads the directory again even if its time of change looks the same, as two changes close
  // together can share one.
  const NameIndex* const Current = TRY(Index(File, true));
  std::vector<std::u16string> Names;
  for (const auto& [Folded, Name] : Current->Names)
    Names.push_back(Name);
  return Names;
}

// The host can hold names that differ only in case; each is then reached by its own spelling.
Result<NodePointer> FileTree::Find(const NodePointer& Directory, std::u16string_view Name) {
  if (!Directory->IsDirectory || !IsFatName(Name))
    return Failure(EFI_NOT_FOUND);
  // Only a missing name leads on to the search without case; other errors go straight back.
  if (auto Exact = FindExactly(Directory, std::u16string(Name)); Exact || Exact.error() != EFI_NOT_FOUND)
    return Exact;

  const int File = TRY(Open(Directory));
  const NameIndex* const Current = TRY(Index(File));
  const std::u16string Folded = FoldCase(Name);
  // An empty second part sorts before every real name, so this lands on the first spelling with
  // that folded form. If ReadMe and readme both exist, asking for README gives ReadMe.
  const auto Entry = Current->Names.lower_bound({Folded, u""});
  if (Entry == Current->Names.end() || Entry->first != Folded)
    return Failure(EFI_NOT_FOUND);
  return FindExactly(Directory, Entry->second);
}

Result<NodePointer> FileTree::FindExactly(const NodePointer& Directory, const std::u16string& Name) {
  const int File = TRY(Open(Directory));
  struct stat Status;
  TRY(HostStatus(fstatat(File, ToUtf8(Name).c_str(), &Status, AT_SYMLINK_NOFOLLOW)));
  if (!S_ISREG(Status.st_mode) && !S_ISDIR(Status.st_mode))
    return Failure(EFI_NOT_FOUND);

  // A node that is still in use is taken up again, so that all its handles share one state. It is
  // replaced if the host has swapped a file for a directory or the reverse.
  std::weak_ptr<FileNode>& Known = Directory->Children[Name];
  NodePointer Node = Known.lock();
  if (!Node || Node->IsDirectory != S_ISDIR(Status.st_mode))
    Known = Node = std::make_shared<FileNode>(FileNode{Directory, Name, S_ISDIR(Status.st_mode)});
  // The host may have put another file in its place.
  std::erase_if(mOpen,
                [&](const OpenNode& Open) { return Open.Node == Node && IdOf(Stat(Open.File.Get())) != IdOf(Status); });
  return Node;
}

Result<NodePointer> FileTree::Create(const NodePointer& Directory, std::u16string_view Name, bool IsDirectory) {
  const int File = TRY(Open(Directory));
  // The index must be current before the change, because NoteChange stamps it with the new time
  // and would hide whatever it had missed.
  NameIndex* const Current = TRY(Index(File));
  const std::string HostName = ToUtf8(Name);
  if (IsDirectory)
    TRY(HostStatus(mkdirat(File, HostName.c_str(), ACCESSPERMS)));
  else if (!Descriptor(openat(File, HostName.c_str(), O_CREAT | O_EXCL | kOpenFlags, DEFFILEMODE)))
    return Failure(LastHostError());
  NoteChange(File, *Current, u"", Name);
  return FindExactly(Directory, std::u16string(Name));
}

EFI_STATUS FileTree::Move(const NodePointer& Node, const NodePointer& Directory, std::u16string_view Name) {
  const int Borrowed = TRY(Open(Node->Parent));
  // Opening the target directory may push the borrowed descriptor out of the cache, so the source
  // gets a copy of its own.
  const Descriptor From(dup(Borrowed));
  const int To = TRY(Open(Directory));
  // Entries of a map keep their address, so this pointer survives the next call. Within one
  // directory both pointers are the same.
  NameIndex* const FromIndex = TRY(Index(From.Get()));
  NameIndex* const ToIndex = TRY(Index(To));

  // Something that the volume does not show may have the name.
  const std::string HostName = ToUtf8(Name);
  struct stat Status;
  // Without this test renameat would silently replace what is there.
  if (fstatat(To, HostName.c_str(), &Status, AT_SYMLINK_NOFOLLOW) == 0)
    return EFI_ACCESS_DENIED;
  TRY(HostStatus(renameat(From.Get(), ToUtf8(Node->Name).c_str(), To, HostName.c_str())));

  NoteChange(From.Get(), *FromIndex, Node->Name, u"");
  NoteChange(To, *ToIndex, u"", Name);
  // The old entry has to go while the node still holds its old parent and name.
  Node->Parent->Children.erase(Node->Name);
  Node->Parent = Directory;
  Node->Name = Name;
  Directory->Children[Node->Name] = Node;
  return EFI_SUCCESS;
}

EFI_STATUS FileTree::Remove(const NodePointer& Node) {
  const int File = TRY(Open(Node));
  // The identity is taken before unlinking, while the name still leads to the file. The descriptor
  // itself may be closed by the next Open.
  const FileId Id = IdOf(Stat(File));
  const int Directory = TRY(Open(Node->Parent));
  NameIndex* const Current = TRY(Index(Directory));
  TRY(HostStatus(unlinkat(Directory, ToUtf8(Node->Name).c_str(), Node->IsDirectory ? AT_REMOVEDIR : 0)));

  NoteChange(Directory, *Current, Node->Name, u"");
  Node->Deleted = true;
  Node->Parent->Children.erase(Node->Name);
  // The host may give the inode number to a new file, which must not inherit the index or the
  // notes.
  mIndexes.erase(Id);
  mUnstoredNotes.erase(Id);
  Forget(*Node);
  return EFI_SUCCESS;
}

Result<int> FileTree::Open(const NodePointer& Node, bool ForWriting) {
  // Ends the recursion through the parents. The root has its own descriptor and never enters the
  // cache.
  if (Node == mRoot)
    return mRootDirectory.Get();
  if (Node->Deleted)
    return Failure(EFI_DEVICE_ERROR);
  const auto Known = std::ranges::find(mOpen, Node, &OpenNode::Node);
  // A writable descriptor serves for reading too, but a read-only one is opened anew for writing.
  if (Known != mOpen.end() && (Known->Writable || !ForWriting))
    return Known->File.Get();

  const int Directory = TRY(Open(Node->Parent));
  const int Access = Node->IsDirectory ? O_DIRECTORY : ForWriting ? O_RDWR : O_RDONLY;
  Descriptor File(openat(Directory, ToUtf8(Node->Name).c_str(), Access | kOpenFlags));
  if (!File)
    return Failure(LastHostError());
  // Drops the read-only descriptor that the new one replaces, so a node has at most one entry.
  Forget(*Node);
  // The one opened longest ago goes, however recently it was used. Even if that is the parent's,
  // it has done its work by now.
  if (mOpen.size() == kMostDescriptors)
    mOpen.pop_back();
  return mOpen.emplace_front(OpenNode{Node, std::move(File), ForWriting}).File.Get();
}

void FileTree::Forget(const FileNode& Node) {
  std::erase_if(mOpen, [&](const OpenNode& Open) { return Open.Node.get() == &Node; });
}

Result<FileTree::NameIndex*> FileTree::Index(int Directory, bool Afresh) {
  // Taken before reading, so a change during the reading leaves an older time behind and causes
  // another reading.
  const struct stat Status = Stat(Directory);
  NameIndex& Index = mIndexes[IdOf(Status)];
  if (!Afresh && Index.Changed.tv_sec == Status.st_ctim.tv_sec && Index.Changed.tv_nsec == Status.st_ctim.tv_nsec)
    return &Index;

  // The stream needs a descriptor of its own, because closedir closes it and reading moves its
  // position.
  const std::unique_ptr<DIR, int (*)(DIR*)> Stream(fdopendir(openat(Directory, ".", kOpenFlags)), closedir);
  if (!Stream)
    return Failure(EFI_DEVICE_ERROR);
  Index = {Status.st_ctim};
  while (const dirent* Entry = readdir(Stream.get())) {
    const std::u16string Name = ToUcs2(Entry->d_name);
    // A name that does not survive the conversion there and back is left out, since it could not
    // be opened by its converted form.
    if (IsFatName(Name) && ToUtf8(Name) == Entry->d_name)
      Index.Names.emplace(FoldCase(Name), Name);
  }
  return &Index;
}

// Keeps an index that was current before our own change from having to be read again.
void FileTree::NoteChange(int Directory, NameIndex& Index, std::u16string_view Removed, std::u16string_view Added) {
  // An empty name is never in the index, so erasing it does nothing.
  Index.Names.erase({FoldCase(Removed), std::u16string(Removed)});
  if (!Added.empty())
    Index.Names.emplace(FoldCase(Added), Added);
  Index.Changed = Stat(Directory).st_ctim;
}

// A file is read-only when the host says so. A directory's permissions are left alone, as they mean something else.
Result<FileFacts> FileTree::Facts(const NodePointer& Node) {
  if (Node->Deleted)
    return Failure(EFI_DEVICE_ERROR);
  // A file that the host will not let us read is still listed.
  const Result<int> File = Open(Node);
  // Without a descriptor of its own, the file is looked up by name from its parent.
  const int Base = File ? *File : TRY(Open(Node->Parent));
  struct statx Status;
  TRY(HostStatus(statx(Base, File ? "" : ToUtf8(Node->Name).c_str(), AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW,
                       STATX_BASIC_STATS | STATX_BTIME, &Status)));

  const time_t Modified = Status.stx_mtime.tv_sec;
  // A copy that kept its old time of modification would otherwise seem created after it was
  // modified.
  time_t Created =
      (Status.stx_mask & STATX_BTIME) != 0 ? std::min<time_t>(Status.stx_btime.tv_sec, Modified) : Modified;
  unsigned Attributes = Node->IsDirectory ? 0 : EFI_FILE_ARCHIVE;
  if (const std::string Note = File ? ReadNote(*File, kFactsKey) : ""; !Note.empty())
    std::istringstream(Note) >> Attributes >> Created;

  // The note has no say over the directory bit, nor over the read-only bit of a file; the node and
  // the host's permissions decide those.
  Attributes &= EFI_FILE_VALID_ATTR & ~EFI_FILE_DIRECTORY;
  if (Node->IsDirectory)
    Attributes |= EFI_FILE_DIRECTORY;
  else
    Attributes = (Attributes & ~EFI_FILE_READ_ONLY) | ((Status.stx_mode & S_IWUSR) == 0 ? EFI_FILE_READ_ONLY : 0);
  return FileFacts{Status.stx_size, static_cast<UINT8>(Attributes), Created, Status.stx_atime.tv_sec, Modified};
}

EFI_STATUS FileTree::SetFacts(const NodePointer& Node, const FileFacts& New) {
  const FileFacts Old = TRY(Facts(Node));
  const int File = TRY(Open(Node));
  if (New.Attributes != Old.Attributes || New.Created != Old.Created) {
    // Only a writable file takes a note.
    const mode_t Mode = Stat(File).st_mode & ALLPERMS;
    // Mode keeps the permissions from before. A file of mode 0444 becomes 0644 for the note and
    // goes back to 0444 if it is to stay read-only, or else remains 0644.
    if (!Node->IsDirectory && (Mode & S_IWUSR) == 0)
      TRY(HostStatus(fchmod(File, Mode | S_IWUSR)));
    WriteNote(File, kFactsKey, std::to_string(New.Attributes) + ' ' + std::to_string(New.Created));
    if (!Node->IsDirectory && (New.Attributes & EFI_FILE_READ_ONLY) != 0)
      TRY(HostStatus(fchmod(File, Mode & ~kWritePermissions)));
  }
  // Setting unchanged times would cost the host's fractions of a second, which FileFacts does not
  // carry.
  if (New.Accessed == Old.Accessed && New.Modified == Old.Modified)
    return EFI_SUCCESS;
  const timespec Times[] = {{New.Accessed, 0}, {New.Modified, 0}};
  return HostStatus(futimens(File, Times));
}

std::u16string FileTree::Label() { return ToUcs2(ReadNote(mRootDirectory.Get(), kLabelKey)); }

void FileTree::SetLabel(std::u16string_view Label) { WriteNote(mRootDirectory.Get(), kLabelKey, ToUtf8(Label)); }

VolumeSpace FileTree::Space() const {
  struct statvfs Status{};
  // If this fails, the zeroed structure reports no space at all.
  fstatvfs(mRootDirectory.Get(), &Status);
  return {Status.f_blocks * Status.f_frsize, Status.f_bavail * Status.f_frsize};
}

bool FileTree::IsReadOnly() const {
  // Lacking permission does not count, only a file system mounted read-only.
  return faccessat(mRootDirectory.Get(), ".", W_OK, AT_EACCESS) != 0 && errno == EROFS;
}

std::string FileTree::ReadNote(int File, const char* Key) {
  if (!mUnstoredNotes.empty()) {
    const auto Notes = mUnstoredNotes.find(IdOf(Stat(File)));
    if (Notes != mUnstoredNotes.end() && Notes->second.contains(Key))
      return Notes->second[Key];
  }
  char Value[64];
  // A missing attribute gives -1, which becomes an empty note.
  return std::string(Value, std::max<ssize_t>(fgetxattr(File, Key, Value, sizeof Value), 0));
}

void FileTree::WriteNote(int File, const char* Key, std::string_view Value) {
  const FileId Id = IdOf(Stat(File));
  // Once a file has a note in memory, its later ones go there too, because ReadNote looks there
  // first and would return the old value.
  if (mUnstoredNotes.contains(Id) || fsetxattr(File, Key, Value.data(), Value.size(), 0) != 0)
    mUnstoredNotes[Id][Key] = Value;
}
