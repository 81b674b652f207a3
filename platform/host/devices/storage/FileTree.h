// A directory of the host, seen as FAT would hold it.
#pragma once

#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/host/Descriptor.h"

// A file or directory in use. All the handles on it share one, so that each sees what the others do.
struct FileNode {
  std::shared_ptr<FileNode> Parent;  // Null for the root.
  std::u16string Name;
  bool IsDirectory = false;
  bool Deleted = false;
  std::map<std::u16string, std::weak_ptr<FileNode>> Children;

  std::u16string Path() const { return Parent ? Parent->Path() + u'\\' + Name : u""; }
};
using NodePointer = std::shared_ptr<FileNode>;

struct FileFacts {
  UINT64 Size;
  UINT8 Attributes;
  time_t Created;
  time_t Accessed;
  time_t Modified;
};

struct VolumeSpace {
  UINT64 Size;
  UINT64 Free;
};

// What FAT could not hold is not there: symbolic links, special files, and names that it forbids. Each step of a path
// is taken from the descriptor of the one before without following links, so nothing leads out of the root.
// The host may change the directory meanwhile.
class FileTree {
 public:
  explicit FileTree(const std::filesystem::path& Root);

  const NodePointer& Root() const { return mRoot; }

  // The names in a directory, in order without regard to case.
  Result<std::vector<std::u16string>> List(const NodePointer& Directory);
  Result<NodePointer> Find(const NodePointer& Directory, std::u16string_view Name);

  // For these two the name must be valid and not in use.
  Result<NodePointer> Create(const NodePointer& Directory, std::u16string_view Name, bool IsDirectory);
  EFI_STATUS Move(const NodePointer& Node, const NodePointer& Directory, std::u16string_view Name);
  EFI_STATUS Remove(const NodePointer& Node);

  // Only a few descriptors are kept open, so this one is good until the next call to the tree.
  Result<int> Open(const NodePointer& Node, bool ForWriting = false);

  Result<FileFacts> Facts(const NodePointer& Node);

  // Stores everything but the size.
  EFI_STATUS SetFacts(const NodePointer& Node, const FileFacts& Facts);

  std::u16string Label();
  void SetLabel(std::u16string_view Label);

  VolumeSpace Space() const;
  bool IsReadOnly() const;

 private:
  struct OpenNode {
    NodePointer Node;
    Descriptor File;
    bool Writable;
  };

  // The names in a directory, each after its folded form, as of the directory's time of change.
  struct NameIndex {
    timespec Changed{};
    std::set<std::pair<std::u16string, std::u16string>> Names;
  };

  Result<NodePointer> FindExactly(const NodePointer& Directory, const std::u16string& Name);
  Result<NameIndex*> Index(int Directory, bool Afresh = false);
  void NoteChange(int Directory, NameIndex& Index, std::u16string_view Removed, std::u16string_view Added);
  void Forget(const FileNode& Node);

  // What the host has no place for goes into extended attributes, or lasts for this run where there are none.
  std::string ReadNote(int File, const char* Key);
  void WriteNote(int File, const char* Key, std::string_view Value);

  using FileId = std::pair<dev_t, ino_t>;

  Descriptor mRootDirectory;
  NodePointer mRoot;
  std::deque<OpenNode> mOpen;  // The most recently opened first.
  std::map<FileId, NameIndex> mIndexes;
  std::map<FileId, std::map<std::string, std::string>> mUnstoredNotes;
};
