// Map names, current directories, path conversion and file lists, through the shell protocol.
#include "lib/base/DevicePath.h"
#include "lib/base/File.h"
#include "lib/base/List.h"
#include "tests/support/shell/ShellTest.h"

namespace {

using Names = std::vector<std::string>;

// Null becomes a word, so a failed lookup can be compared and printed like any other result.
std::string Utf8(const CHAR16* Wide) { return Wide != nullptr ? ToUtf8(Wide) : "none"; }

class Paths : public ShellTest {
 protected:
  void SetUp() override {
    // Each file contains its own name, so its size tells which file a handle has open.
    for (const char* Name : {"a.txt", "b.txt", "c.efi", "dir/x.txt", "empty/y.txt", "other/sub/z.txt", "other/x.txt"})
      WriteFile(Name, Name);
    mSecond.Write("dir/only.txt", "");
    AttachVolume();
    Attach<Volume>(mSecond.Path());
    // Fetched last, once both volumes are attached, because map names are given when the Shell
    // starts.
    Protocol = &ShellProtocol();
  }

  // Both conversions hand over memory that the caller must free: Adopt takes the device path and
  // Owned the text.
  std::string RoundTrip(const CHAR16* Path) const {
    const DevicePath Converted = DevicePath::Adopt(Protocol->GetDevicePathFromFilePath(Path));
    return Converted ? Utf8(Owned(Protocol->GetFilePathFromDevicePath(Converted.Raw())).Get()) : "none";
  }

  // The names are copied out first, since FreeFileList destroys the nodes that hold them. It also
  // ends the list's life: the caller's pointer must not be used as a list again.
  Names TakeNames(EFI_SHELL_FILE_INFO*& List) const {
    Names All;
    for (const EFI_SHELL_FILE_INFO& Node : ListOf<EFI_SHELL_FILE_INFO>(List->Link))
      All.push_back(Utf8(Node.FullName));
    EXPECT_SUCCESS(Protocol->FreeFileList(&List));
    return All;
  }

  Result<Names> FindFiles(const CHAR16* Pattern) const {
    EFI_SHELL_FILE_INFO* List = nullptr;
    // On failure TRY returns the status at once; there is then no list to free.
    TRY(Protocol->FindFiles(Pattern, &List));
    return TakeNames(List);
  }

  // OpenFileList is given an existing head to append to. An empty one has to link to itself, which
  // zeroed memory does not. Release gives up ownership, so each list must end in TakeNames.
  static EFI_SHELL_FILE_INFO* NewList() {
    EFI_SHELL_FILE_INFO* const Head = Make<EFI_SHELL_FILE_INFO>().value().Release();
    PlatListInit(Head->Link);
    return Head;
  }

  EFI_SHELL_PROTOCOL* Protocol = nullptr;
  ScratchDirectory mSecond;
};

TEST_F(Paths, EachMappingKeepsItsOwnDirectory) {
  // The steps run in order, each from the state that the last one left. Without a file system, a
  // map name in the directory switches the current mapping; with one, only that mapping's
  // directory changes. So FS1 is moved to \dir unseen, and a bare "fs1:" later lands there. A step
  // that fails changes nothing.
  const struct {
    const CHAR16 *FileSystem, *Dir;
    EFI_STATUS Status;
    std::string Cwd;
  } Steps[] = {
      {nullptr, u"fs0:/other/./sub/", EFI_SUCCESS, "FS0:\\other\\sub"},
      {u"FS1:", u"dir", EFI_SUCCESS, "FS0:\\other\\sub"},
      {nullptr, u"fs1:", EFI_SUCCESS, "FS1:\\dir"},
      {nullptr, u"fs0:", EFI_SUCCESS, "FS0:\\other\\sub"},
      {u"fs0:", u"\\dir", EFI_SUCCESS, "FS0:\\dir"},
      {nullptr, u"fs9:", EFI_NOT_FOUND, "FS0:\\dir"},
      {u"fs9:", u"dir", EFI_INVALID_PARAMETER, "FS0:\\dir"},
      {u"fs0:", u"fs1:\\dir", EFI_INVALID_PARAMETER, "FS0:\\dir"},
      {nullptr, u"\\", EFI_SUCCESS, "FS0:"},
  };
  for (const auto& [FileSystem, Dir, Status, Cwd] : Steps) {
    EXPECT_EQ(Protocol->SetCurDir(FileSystem, Dir), Status) << Utf8(Dir);
    EXPECT_EQ(Utf8(Protocol->GetCurDir(nullptr)), Cwd) << Utf8(Dir);
  }
  EXPECT_EQ(Utf8(Protocol->GetCurDir(u"fs1:")), "FS1:\\dir");
}

TEST_F(Paths, ConvertsToDevicePathsAndBack) {
  // Makes "x.txt" and "\x.txt" mean different things. The root has no x.txt, yet it converts: the
  // file need not exist.
  ASSERT_SUCCESS(Protocol->SetCurDir(nullptr, u"\\dir"));
  const std::pair<const CHAR16*, std::string> Cases[] = {
      {u"x.txt", "FS0:\\dir\\x.txt"}, {u"\\x.txt", "FS0:\\x.txt"}, {u"fs1:\\", "FS1:\\"},
      {u"fs1:x", "FS1:\\x"},          {u"fs9:\\x", "none"},
  };
  for (const auto& [Path, Expected] : Cases)
    EXPECT_EQ(RoundTrip(Path), Expected);

  // A node that is no file path after the volume's own path leaves nothing to write as a file
  // name. The lookup takes a name without its colon.
  const DevicePath Odd = PlatDevicePathAppendNode(Protocol->GetDevicePathFromMap(u"fs0"), SCSI_DEVICE_PATH{}).value();
  EXPECT_EQ(Protocol->GetFilePathFromDevicePath(Odd.Raw()), nullptr);
}

TEST_F(Paths, MappingsCanBeAddedReplacedAndDeleted) {
  const auto Device = [&](const CHAR16* Name) { return Protocol->GetDevicePathFromMap(Name); };
  // Unlike a lookup, SetMap insists on the colon.
  EXPECT_EQ(Protocol->SetMap(Device(u"fs1"), u"mine"), EFI_INVALID_PARAMETER);
  // A null path asks for deletion, and there is no such mapping yet.
  EXPECT_EQ(Protocol->SetMap(nullptr, u"mine:"), EFI_NOT_FOUND);
  EXPECT_SUCCESS(Protocol->SetMap(Device(u"fs1"), u"mine:"));
  // The pointer is moved along the path by the next call; the whole path belongs to the volume, so
  // it stops on the end node.
  const EFI_DEVICE_PATH_PROTOCOL* Rest = Device(u"MINE:");
  const std::string All = Utf8(Protocol->GetMapFromDevicePath(&Rest));
  EXPECT_TRUE(All.starts_with("FS1:;HD") && All.ends_with(";mine:")) << All;
  EXPECT_EQ(Rest->Type, END_DEVICE_PATH_TYPE);

  // The current mapping, replaced by itself, is still the current one; deleted, there is none.
  EXPECT_SUCCESS(Protocol->SetMap(Device(u"fs0"), u"FS0:"));
  EXPECT_SUCCESS(Protocol->SetCurDir(u"fs0:", u"dir"));
  EXPECT_EQ(ShellVariable("cwd"), "FS0:\\dir");
  EXPECT_SUCCESS(Protocol->SetMap(nullptr, u"fs0:"));
  // With no current mapping a relative change has nothing to refer to, but the Shell goes on
  // running commands.
  EXPECT_EQ(Protocol->SetCurDir(nullptr, u"\\"), EFI_NOT_FOUND);
  EXPECT_EQ(Shell("echo still here"), "still here\n");
}

TEST_F(Paths, FindsFilesByPattern) {
  const std::pair<const CHAR16*, Result<Names>> Cases[] = {
      {u"fs0:\\*.TXT", Names{"FS0:\\a.txt", "FS0:\\b.txt"}},
      {u"FS0:[b-c].???", Names{"FS0:\\b.txt", "FS0:\\c.efi"}},
      {u"FS0:\\", Names{"FS0:\\"}},
      {u"FS0:/dir/", Names{"FS0:\\dir"}},
      {u"FS0:\\*\\x.txt", Names{"FS0:\\dir\\x.txt", "FS0:\\other\\x.txt"}},
      {u"FS0:\\*\\*\\z*", Names{"FS0:\\other\\sub\\z.txt"}},
      {u"FS0:\\a.txt\\*", Failure(EFI_NOT_FOUND)},
      {u"FS0:\\nothing*", Failure(EFI_NOT_FOUND)},
      {u"*.txt", Failure(EFI_INVALID_PARAMETER)},
      {u"FS9:\\*", Failure(EFI_INVALID_PARAMETER)},
  };
  for (const auto& [Pattern, Expected] : Cases)
    EXPECT_EQ(FindFiles(Pattern), Expected) << Utf8(Pattern);
}

TEST_F(Paths, ANameWithBracketsIsNotTakenForAPattern) {
  // Read as a pattern, a[1] matches the directory a1. Should the current directory be put before
  // "*e*" and searched as it stands, "theirs" would turn up in place of "mine".
  WriteFile("a[1]/mine", "");
  WriteFile("a1/theirs", "");
  ASSERT_SUCCESS(Protocol->SetCurDir(nullptr, u"\\a[1]"));
  EFI_SHELL_FILE_INFO* List = NewList();
  EXPECT_SUCCESS(Protocol->OpenFileList(u"*e*", kOpenToRead, &List));
  EXPECT_EQ(TakeNames(List), Names{"FS0:\\a[1]\\mine"});
}

TEST_F(Paths, AnOpenListGrowsAndLosesItsDuplicates) {
  ASSERT_SUCCESS(Protocol->SetCurDir(nullptr, u"\\dir"));
  EFI_SHELL_FILE_INFO* List = NewList();
  // From \dir these add x.txt, a.txt, then a.txt and b.txt, then x.txt again: five entries, of
  // which the first of each name survives, in order.
  for (const CHAR16* Pattern : {u".\\x.txt", u"\\a.txt", u"..\\?.txt", u"fs0:\\DIR\\X*"})
    EXPECT_SUCCESS(Protocol->OpenFileList(Pattern, kOpenToRead, &List));
  // A pattern that finds nothing must leave the entries gathered so far in place.
  EXPECT_EQ(Protocol->OpenFileList(u"nothing", kOpenToRead, &List), EFI_NOT_FOUND);
  EXPECT_SUCCESS(Protocol->RemoveDupInFileList(&List));

  UINT64 Size = 0;
  // Entries come from OpenFileList with open handles. The first must still be usable after the
  // duplicates went: 9 bytes, the length of "dir/x.txt".
  EXPECT_SUCCESS(Protocol->GetFileSize(ContainerOf<EFI_SHELL_FILE_INFO>(*List->Link.ForwardLink).Handle, &Size));
  EXPECT_EQ(Size, std::string_view("dir/x.txt").size());
  EXPECT_EQ(TakeNames(List), (Names{"FS0:\\dir\\x.txt", "FS0:\\a.txt", "FS0:\\b.txt"}));
  // The list is gone already, and a second release is refused.
  EXPECT_EQ(Protocol->FreeFileList(&List), EFI_INVALID_PARAMETER);
}

// Without the map name, whoever opens these entries would reach the files of the current volume.
TEST_F(Paths, ADirectorysEntriesNameTheirVolume) {
  SHELL_FILE_HANDLE Directory = nullptr;
  EFI_SHELL_FILE_INFO* List = nullptr;
  ASSERT_SUCCESS(Protocol->OpenFileByName(u"fs1:\\dir", &Directory, kOpenToRead));
  ASSERT_SUCCESS(Protocol->FindFilesInDir(Directory, &List));
  // A subdirectory also lists itself and its parent; the root, below, has neither.
  EXPECT_EQ(TakeNames(List), (Names{"FS1:\\dir\\", "FS1:\\", "FS1:\\dir\\only.txt"}));
  // The list does not own the directory's handle, which is closed separately.
  EXPECT_SUCCESS(Protocol->CloseFile(Directory));

  ASSERT_SUCCESS(Protocol->OpenRoot(Protocol->GetDevicePathFromMap(u"fs1:"), &Directory));
  ASSERT_SUCCESS(Protocol->FindFilesInDir(Directory, &List));
  EXPECT_EQ(TakeNames(List), Names{"FS1:\\dir"});
  EXPECT_SUCCESS(Protocol->CloseFile(Directory));
}

TEST_F(Paths, AListSurvivesThePoolRunningOutAnywhere) {
  EFI_STATUS Status = EFI_OUT_OF_RESOURCES;
  // Each round makes allocations fail from a later point on, until the call gets by without
  // reaching it. The limit of 1000 ends the loop if that never happens.
  for (UINT64 Nth = 1; Status != EFI_SUCCESS && Nth < 1000; ++Nth) {
    EFI_SHELL_FILE_INFO* List = NewList();
    // Armed only after NewList, which allocates too, and disarmed before the names are collected.
    FailAllocation(Nth, MAX_UINT32);
    Status = Protocol->OpenFileList(u"*\\x.txt", kOpenToRead, &List);
    FailAllocation(0);
    // All or nothing: both matches, or a list still empty and fit to be freed.
    EXPECT_EQ(TakeNames(List).size(), Status == EFI_SUCCESS ? 2U : 0U) << Nth;
  }
  EXPECT_SUCCESS(Status);
}

}  // namespace
