// A search gathers its nodes in a list of its own, so one that fails leaves the caller's list as it was.
#include "shell/core/FileLists.h"

#include <bit>

#include "lib/base/Path.h"
#include "lib/base/Strings.h"
#include "shell/core/FileOpening.h"
#include "shell/core/Paths.h"
#include "shell/library/Collation.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Mappings.h"
#include "shell/library/OpenFiles.h"

namespace {

// The protocol's record as an owner. The head of a list is one too, and owns nothing.
struct FileInfoNode : EFI_SHELL_FILE_INFO, Pinned {
  FileInfoNode() : EFI_SHELL_FILE_INFO{} { PlatListInit(Link); }
  ~FileInfoNode() {
    PlatPoolFree(Info);
    PlatPoolFree(FileName);
    PlatPoolFree(FullName);
    if (Handle != nullptr)
      ShellProtoCloseFile(Handle);
  }
};
static_assert(sizeof(FileInfoNode) == sizeof(EFI_SHELL_FILE_INFO));

using FileNodes = Vector<Owned<FileInfoNode>>;

ListOf<EFI_SHELL_FILE_INFO> NodesOf(const EFI_SHELL_FILE_INFO* Head) { return ListOf<EFI_SHELL_FILE_INFO>(Head->Link); }

void ReleaseFileInfoNode(EFI_SHELL_FILE_INFO& Node) {
  PlatListRemove(Node.Link);
  const Owned Released(static_cast<FileInfoNode*>(&Node));
}

Result<Owned<FileInfoNode>> MakeFileInfoNode(TextView BasePath, TextView FileName, Owned<EFI_FILE_INFO> Info) {
  auto Node = TRY(Make<FileInfoNode>());
  Text FullName = TRY(Format(u"%s%s", BasePath, FileName));
  PlatPathCleanUp(FullName);
  Node->FullName = FullName.Release();
  Node->FileName = Text(FileName).Release();
  Node->Info = Info.Release();
  if (Node->FullName == nullptr || Node->FileName == nullptr)
    return Failure(EFI_OUT_OF_RESOURCES);
  return Node;
}

// Makes the list if there is none yet, but never an empty one.
EFI_STATUS MoveToList(FileNodes Nodes, EFI_SHELL_FILE_INFO** Head) {
  if (*Head == nullptr && !Nodes.empty())
    *Head = TRY(Make<FileInfoNode>()).Release();
  for (Owned<FileInfoNode>& Node : Nodes)
    PlatListInsertTail((*Head)->Link, Node.Release()->Link);
  return EFI_SUCCESS;
}

EFI_STATUS ListDirectory(EFI_FILE_PROTOCOL* Directory, TextView BasePath,
                         FunctionRef<bool(const EFI_FILE_INFO&)> Wanted, FileNodes& Found) {
  if (!TRY(PlatFileIsDirectory(Directory)))
    return EFI_NOT_FOUND;
  TRY(Directory->SetPosition(Directory, 0));
  while (Owned<EFI_FILE_INFO> Entry = TRY(PlatFileFindNext(Directory))) {
    if (!Wanted(*Entry))
      continue;
    const TextView Name = Entry->FileName;
    auto Node = TRY(MakeFileInfoNode(BasePath, Name, std::move(Entry)));
    TRY(Found.Append(std::move(Node)));
  }
  return EFI_SUCCESS;
}

// Such as "\efi\boot\", found by climbing to the root, whose name is empty.
Result<Text> PathBelowRoot(EFI_FILE_PROTOCOL* Directory) {
  constexpr UINTN kMostLevels = 1024;  // The ".." entries of a damaged volume may form a loop.
  Text Path(u"\\");
  auto Current = File::Open(Directory, u".", kOpenToRead);
  if (StatusOf(Current) == EFI_NOT_FOUND)
    return Checked(std::move(Path));
  for (UINTN Level = 0; Level < kMostLevels; ++Level) {
    TRY(StatusOf(Current));
    const auto Info = TRY(PlatFileGetInfo(Current->Get()));
    const TextView Name = Info->FileName;
    if (Name.empty() || Name == u"\\")
      return Checked(std::move(Path));
    Path.Insert(0, Name).Insert(0, u"\\");
    Current = File::Open(Current->Get(), u"..", kOpenToRead);
  }
  return Failure(EFI_VOLUME_CORRUPTED);
}

// Matches a pattern's elements against a volume depth first, each directory opened from the one that holds it, so a
// search costs the same at any depth. The levels still to be searched are kept on the heap, one open directory each.
class TreeSearch {
 public:
  // Entries of the root are named with the volume's first map name, and deeper ones with the name that was typed.
  TreeSearch(const File& Root, TextView FirstMapName, TextView MapName)
      : mRoot(Root), mFirstMapName(FirstMapName), mMapName(MapName) {}

  Result<FileNodes> SearchDirectoryTree(TextView Pattern) const {
    FileNodes Found;
    auto RootInfo = TRY(PlatFileGetInfo(mRoot.Get()));
    auto Root = TRY(MakeFileInfoNode(mMapName, u"\\", std::move(RootInfo)));

    Vector<Element> Elements;
    TakePrefix(Pattern, u"\\");
    while (!Pattern.empty()) {
      const bool IsLast = !Pattern.contains(u'\\');
      TRY(Elements.Append(Element{TRY(Text(TakeUntil(Pattern, u'\\'))), IsLast}));
    }
    if (Elements.empty()) {
      TRY(Found.Append(std::move(Root)));
      return Found;
    }

    // The directories that matched an element and are still to be searched with the next one, beside the directory
    // that holds them.
    struct Level {
      File Directory;  // None for the root.
      FileNodes Matched;
      UINTN Next = 0;
    };
    const auto Into = [&](Level& Where, UINTN Depth) -> FileNodes& {
      return Depth + 1 == Elements.size() ? Found : Where.Matched;
    };
    Vector<Level> Levels;
    TRY(Levels.Append(Level{}));
    TRY(Match(*Root, mRoot.Get(), Elements[0], Into(Levels.back(), 0)));
    while (!Levels.empty()) {
      Level& Current = Levels.back();
      if (Current.Next == Current.Matched.size()) {
        Levels.TakeLast();
        continue;
      }
      const FileInfoNode& Directory = *Current.Matched[Current.Next++];
      const UINTN Depth = Levels.size();
      EFI_FILE_PROTOCOL* const Holder = Current.Directory ? Current.Directory.Get() : mRoot.Get();
      Level Below{TRY(File::Open(Holder, Directory.FileName, kOpenToRead))};
      TRY(Match(Directory, Below.Directory.Get(), Elements[Depth], Into(Below, Depth)));
      if (!Below.Matched.empty())
        TRY(Levels.Append(std::move(Below)));
    }
    return Found;
  }

 private:
  struct Element {
    Text Name;
    bool IsLast;  // Not followed by a "\", so files match it too.
  };

  // Opened is Parent's directory.
  EFI_STATUS Match(const FileInfoNode& Parent, EFI_FILE_PROTOCOL* Opened, const Element& Pattern,
                   FileNodes& Found) const {
    const TextView Path = Parent.FullName + MapNameOf(Parent.FullName).size();
    const bool IsRoot = Path == u"\\";
    const Text BasePath = TRY(Format(u"%s%s\\", IsRoot ? mFirstMapName : mMapName, Path));
    const auto ListBy = [&](bool (*Matches)(const CHAR16*, const CHAR16*)) {
      const auto Wanted = [&](const EFI_FILE_INFO& Entry) {
        return (Pattern.IsLast || (IsDirectory(Entry) && !IsDotEntry(Entry.FileName))) &&
               Matches(Entry.FileName, Pattern.Name.CStr());
      };
      return ListDirectory(Opened, BasePath, Wanted, Found);
    };

    // Names may hold brackets. Where there is an "a[1]" it is meant, or "*" inside it would be the files of "a1".
    const UINTN Earlier = Found.size();
    if (Pattern.Name.View().contains(u'['))
      TRY(ListBy(SameName));
    return Found.size() > Earlier ? EFI_SUCCESS : ListBy(MatchesPattern);
  }

  const File& mRoot;
  const TextView mFirstMapName;
  const TextView mMapName;
};

TextView FirstMapName(TextView MapNames) { return TakeUntil(MapNames, u';'); }

// Names that collate as equal get the same hash. What lies beyond ASCII may have cases too, and is left out.
UINTN HashOfName(TextView Name) {
  constexpr UINT64 kFnvBasis = 0xCBF2'9CE4'8422'2325;
  constexpr UINT64 kFnvPrime = 0x100'0000'01B3;
  UINT64 Hash = kFnvBasis;
  for (const CHAR16 Character : Name)
    if (Character <= u'~')
      Hash = (Hash ^ ToUpper(Character)) * kFnvPrime;
  return Hash;
}

}  // namespace

EFI_STATUS ShellProtoFindFiles(const CHAR16* FilePattern, EFI_SHELL_FILE_INFO** FileList) {
  if (FilePattern == nullptr || FileList == nullptr)
    return EFI_INVALID_PARAMETER;
  Text Pattern = TRY(Text(FilePattern));
  PlatPathCleanUp(Pattern);
  const TextView MapName = MapNameOf(Pattern);
  if (MapName.empty())
    return EFI_INVALID_PARAMETER;
  const auto Path = DevicePathOfFile(MapName);
  if (!Path)
    return EFI_INVALID_PARAMETER;

  const EFI_HANDLE Volume = TRY(LocateDevicePath(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, *Path)).Handle;
  const File Root = TRY(File::OpenVolume(Volume));
  const Text MapNames = TRY(MapNamesOf(PlatDevicePathFromHandle(Volume)));
  const TreeSearch Search(Root, MapNames.empty() ? MapName : FirstMapName(MapNames), MapName);
  FileNodes Found = TRY(Search.SearchDirectoryTree(Pattern.View().substr(MapName.size())));
  TRY(MoveToList(std::move(Found), FileList));
  return *FileList == nullptr || IsListEmpty((*FileList)->Link) ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS ShellProtoOpenFileList(const CHAR16* Path, UINT64 OpenMode, EFI_SHELL_FILE_INFO** FileList) {
  if (Path == nullptr || FileList == nullptr || *FileList == nullptr)
    return EFI_INVALID_PARAMETER;
  Text Typed = TRY(Text(Path));
  PlatPathCleanUp(Typed);
  const Text Pattern = TRY(AbsolutePath(Typed));
  TRY(ShellProtoFindFiles(Pattern.CStr(), FileList));

  // A file that will not open stays in the list, with the reason.
  bool AnyNew = false;
  for (EFI_SHELL_FILE_INFO& Node : NodesOf(*FileList)) {
    if (Node.Status == EFI_SUCCESS && Node.Handle == nullptr) {
      Node.Status = ShellProtoOpenFileByName(Node.FullName, &Node.Handle, OpenMode);
      AnyNew = true;
    }
  }
  return AnyNew ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS ShellProtoFindFilesInDir(SHELL_FILE_HANDLE FileDirHandle, EFI_SHELL_FILE_INFO** FileList) {
  if (FileDirHandle == nullptr || FileList == nullptr)
    return EFI_INVALID_PARAMETER;
  *FileList = nullptr;
  auto* const Directory = static_cast<EFI_FILE_PROTOCOL*>(FileDirHandle);
  Text BasePath = TRY(PathBelowRoot(Directory));
  TRY(BasePath.Insert(0, FirstMapName(BoundedView(GetOpenFilePath(FileDirHandle)))));
  FileNodes Entries;
  TRY(ListDirectory(Directory, BasePath, [](const EFI_FILE_INFO&) { return true; }, Entries));
  return MoveToList(std::move(Entries), FileList);
}

EFI_STATUS ShellProtoRemoveDupInFileList(EFI_SHELL_FILE_INFO** FileList) {
  if (FileList == nullptr || *FileList == nullptr)
    return EFI_INVALID_PARAMETER;
  UINTN Count = 0;
  for ([[maybe_unused]] const EFI_SHELL_FILE_INFO& Node : NodesOf(*FileList))
    ++Count;

  // An open hash table, never more than half full.
  auto Seen = TRY(Vector<const CHAR16*>::OfSize(std::bit_ceil(2 * Count)));
  const UINTN Mask = Seen.size() - 1;
  for (EFI_SHELL_FILE_INFO& Node : NodesOf(*FileList)) {
    UINTN Slot = HashOfName(Node.FullName) & Mask;
    while (Seen[Slot] != nullptr && !SameName(Seen[Slot], Node.FullName))
      Slot = (Slot + 1) & Mask;
    if (Seen[Slot] == nullptr)
      Seen[Slot] = Node.FullName;
    else
      ReleaseFileInfoNode(Node);
  }
  return EFI_SUCCESS;
}

EFI_STATUS ShellProtoFreeFileList(EFI_SHELL_FILE_INFO** FileList) {
  if (FileList == nullptr || *FileList == nullptr)
    return EFI_INVALID_PARAMETER;
  EFI_SHELL_FILE_INFO* const Head = std::exchange(*FileList, nullptr);
  for (EFI_SHELL_FILE_INFO& Node : NodesOf(Head))
    ReleaseFileInfoNode(Node);
  ReleaseFileInfoNode(*Head);
  return EFI_SUCCESS;
}
