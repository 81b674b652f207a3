// ls, cp, mv, rm and touch go to the bottom of a tree however deep, on a stack that does not grow with it, and only a
// lack of memory stops them, which they tell.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/host/Unicode.h"
#include "tests/support/shell/ShellTest.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 120;

// d holds a, with a chain of directories x below it and the file f at its bottom, and b, which is empty.
class DeepTree : public ShellTest {
 protected:
  void MakeTree(int Levels) {
    for (const auto& Entry : fs::directory_iterator(VolumeDirectory().Path()))
      fs::remove_all(Entry.path());
    std::string Chain = "d/a";
    for (int Level = 0; Level < Levels; ++Level)
      Chain += "/x";
    WriteFile(Chain + "/f", "F");
    MakeDirectory("d/b");
    MakeDirectory("e");
    mBottom = ShellPath(Chain);
  }

  // Every directory, each before those below it, as the Shell names them relative to the root.
  std::vector<std::string> DirectoriesInOrder() const {
    std::vector<std::string> Found;
    for (std::string Path = mBottom; Path != "d"; Path.erase(Path.rfind('\\')))
      Found.insert(Found.begin(), Path);
    Found.insert(Found.begin(), "d");
    Found.push_back("d\\b");
    return Found;
  }

  static std::string ShellPath(std::string Path) {
    std::ranges::replace(Path, '/', '\\');
    return Path;
  }
  static std::string HostPath(std::string Path) {
    std::ranges::replace(Path, '\\', '/');
    return Path;
  }

  std::string mBottom;  // Such as "d\a\x\x".
};

std::string Printed(const char* Pattern, auto... Arguments) {
  char Line[128];
  snprintf(Line, sizeof Line, Pattern, Arguments...);
  return Line;
}

// Lines of ls without the time, and for a directory without the size, and the totals of one directory.
std::string LsDirectory(const char* Name) { return Printed("<DIR>  %s\n", Name); }
std::string LsFile(int Size, const char* Name) { return Printed("%5s   %11d  %s\n", "", Size, Name); }
std::string LsTotals(int Files, int Bytes, int Directories) {
  return Printed("%11d File(s) %11d bytes\n%11d Dir(s)\n", Files, Bytes, Directories);
}

TEST_F(DeepTree, EveryWalkReachesTheBottom) {
  MakeTree(kLevels);
  const std::vector<std::string> Directories = DirectoriesInOrder();

  EFI_TIME Now{.Year = 2024, .Month = 3, .Day = 1, .Hour = 12, .Minute = 5, .TimeZone = EFI_UNSPECIFIED_TIMEZONE};
  ASSERT_SUCCESS(gRT->SetTime(&Now));
  EXPECT_EQ(Shell("touch -r d"), "");
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
  tm Stamped{.tm_min = 5, .tm_hour = 12, .tm_mday = 1, .tm_mon = 2, .tm_year = 124};
  const time_t Expected = timegm(&Stamped);
  for (const auto& Entry : fs::recursive_directory_iterator(VolumeDirectory() / "d")) {
    struct stat Status{};
    ASSERT_EQ(stat(Entry.path().c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mtime, Expected) << Entry.path();
  }

  std::string Listed;
  for (const std::string& Directory : Directories) {
    Listed += "Directory of: FS0:\\" + Directory + "\\\n" + LsDirectory(".") + LsDirectory("..");
    if (Directory == "d")
      Listed += LsDirectory("a") + LsDirectory("b") + LsTotals(0, 0, 4);
    else if (Directory == mBottom)
      Listed += LsFile(1, "f") + LsTotals(1, 1, 2);
    else if (Directory != "d\\b")
      Listed += LsDirectory("x") + LsTotals(0, 0, 3);
    else
      Listed += LsTotals(0, 0, 2);
  }
  // Without the times, and the sizes of directories, which are the host's.
  static const std::regex kTime(R"(\d\d/\d\d/\d{4}  \d\d:\d\d |(<DIR>) +[\d,]+)");
  EXPECT_EQ(std::regex_replace(Shell("ls -r d"), kTime, "$1"), Listed);
  EXPECT_EQ(LastError(), SHELL_SUCCESS);

  // A directory is copied before what is in it.
  std::string Copied;
  for (const std::string& Directory : Directories) {
    Copied += "Copying FS0:\\" + Directory + " -> FS0:\\e\\" + Directory + "\n";
    if (Directory == mBottom)
      Copied += "Copying FS0:\\" + Directory + "\\f -> FS0:\\e\\" + Directory + "\\f\n";
  }
  EXPECT_EQ(Shell("cp -r d e"), Copied + "- [ok]\n");
  EXPECT_EQ(ReadFile(HostPath("e\\" + mBottom + "\\f")), "F");
  EXPECT_TRUE(HasFile("e/d/b"));

  // A directory is deleted after what is in it, and asks first unless it is empty.
  std::string Asked, Deleted;
  for (const std::string& Directory : Directories) {
    if (Directory != "d\\b")
      Asked += "Remove Subtree 'FS0:\\" + Directory + "' [y/n]?y\n";
    if (Directory != "d")
      Deleted.insert(0, "Deleting 'FS0:\\" + Directory + "'\nDelete successful.\n");
  }
  Deleted.insert(0, "Deleting 'FS0:\\" + mBottom + "\\f'\nDelete successful.\n");
  // b comes after all of a, and d last.
  const std::string Empty = "Deleting 'FS0:\\d\\b'\nDelete successful.\n";
  Deleted.erase(Deleted.find(Empty), Empty.size());
  Deleted += Empty + "Deleting 'FS0:\\d'\nDelete successful.\n";
  EXPECT_EQ(Shell("rm d", std::string(kLevels + 2, 'y')), Asked + Deleted);
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
  EXPECT_FALSE(HasFile("d"));

  EXPECT_EQ(Shell("rm -q e\\d"), "");
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
  EXPECT_FALSE(HasFile("e/d"));
}

// The lowest that the stack goes in the file services, which every walk calls at each level.
struct StackGauge {
  static void Note() { Lowest = std::min(Lowest, reinterpret_cast<uintptr_t>(__builtin_frame_address(0))); }
  static void Install(EFI_SHELL_PROTOCOL& Shell) {
    OpenFileByName = std::exchange(Shell.OpenFileByName, [](auto... Arguments) {
      Note();
      return OpenFileByName(Arguments...);
    });
    OpenFileList = std::exchange(Shell.OpenFileList, [](auto... Arguments) {
      Note();
      return OpenFileList(Arguments...);
    });
  }
  static void Remove(EFI_SHELL_PROTOCOL& Shell) {
    Shell.OpenFileByName = OpenFileByName;
    Shell.OpenFileList = OpenFileList;
  }

  static inline uintptr_t Lowest;
  static inline decltype(EFI_SHELL_PROTOCOL::OpenFileByName) OpenFileByName;
  static inline decltype(EFI_SHELL_PROTOCOL::OpenFileList) OpenFileList;
};

TEST_F(DeepTree, TheStackStaysTheSameAtAnyDepth) {
  StartShell();
  StackGauge::Install(ShellProtocol());
  const auto Floor = [&](int Levels, const std::string& Line) {
    MakeTree(Levels);
    StackGauge::Lowest = UINTPTR_MAX;
    Shell(Line);
    EXPECT_EQ(LastError(), SHELL_SUCCESS) << Line << " at " << Levels << " levels";
    return static_cast<intptr_t>(StackGauge::Lowest);
  };
  // A walk that recursed would take hundreds of bytes more for each level.
  for (const char* Line : {"ls -r d", "touch -r d", "cp -q -r d e", "rm -q d"}) {
    const intptr_t Shallow = Floor(1, Line);
    const intptr_t Deep = Floor(20, Line);
    EXPECT_LT(Shallow - Deep, 256) << Line;
  }
  StackGauge::Remove(ShellProtocol());
}

// The next allocation fails once the directory at the bottom has been opened to be read, or as it is about to be
// listed. A move to another volume then leaves both as they were.
TEST_F(DeepTree, ALackOfMemoryIsToldAsSuch) {
  AttachVolume();
  const ScratchDirectory& SecondRoot = Keep<ScratchDirectory>();
  Attach<Volume>(SecondRoot.Path());
  StartShell();
  static decltype(this) Self;
  static std::u16string Bottom;
  static decltype(EFI_SHELL_PROTOCOL::OpenFileByName) OpenFileByName;
  static decltype(EFI_SHELL_PROTOCOL::OpenFileList) OpenFileList;
  Self = this;
  static constexpr auto Strike = [](const CHAR16* Path) {
    if (!Bottom.empty() && std::u16string_view(Path).starts_with(Bottom)) {
      Bottom.clear();
      Self->FailAllocation(1);
    }
  };
  OpenFileByName = std::exchange(ShellProtocol().OpenFileByName, [](auto Path, auto Handle, UINT64 Mode) {
    const EFI_STATUS Status = OpenFileByName(Path, Handle, Mode);
    if (Mode == EFI_FILE_MODE_READ)
      Strike(Path);
    return Status;
  });
  OpenFileList = std::exchange(ShellProtocol().OpenFileList, [](auto Path, auto... Rest) {
    Strike(Path);
    return OpenFileList(Path, Rest...);
  });

  const struct {
    const char *Line, *Said;
    SHELL_STATUS Status;
  } Cases[] = {
      {"ls -r d", "ls: Memory allocation was not successful.\n", SHELL_OUT_OF_RESOURCES},
      {"cp -q -r d e", "cp: Memory allocation was not successful.\n", SHELL_OUT_OF_RESOURCES},
      {"rm -q d", "Delete error: Out of Resources\n", SHELL_OUT_OF_RESOURCES},
      {"touch -r d", "touch: Status: Out of Resources\n", SHELL_OUT_OF_RESOURCES},
      // mv has one status for every copy that fails but for want of access.
      {"mv d fs1:\\", "mv: Memory allocation was not successful.\n", SHELL_INVALID_PARAMETER},
  };
  for (const auto& [Line, Said, Status] : Cases) {
    MakeTree(3);
    Bottom = u"FS0:\\" + ToUcs2(mBottom);
    const std::string Shown = Shell(Line);
    EXPECT_TRUE(Shown.ends_with(Said)) << Line << ":\n" << Shown;
    EXPECT_EQ(LastError(), Status) << Line;
    EXPECT_TRUE(HasFile(HostPath(mBottom) + "/f")) << Line;
    EXPECT_TRUE(fs::is_empty(SecondRoot.Path())) << Line;
  }
  ShellProtocol().OpenFileByName = OpenFileByName;
  ShellProtocol().OpenFileList = OpenFileList;
}

}  // namespace
