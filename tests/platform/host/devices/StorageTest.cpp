// Volumes and disks, driven through their protocols and checked against the host's files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <tuple>

#include "platform/host/Unicode.h"
#include "platform/host/devices/storage/Disk.h"
#include "platform/host/devices/storage/Volume.h"
#include "tests/platform/host/devices/Bench.h"
#include "tests/support/ScratchDirectory.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using FilePointer = EFI_FILE_PROTOCOL*;

// Each mode keeps the bits of the one before it, because a file opens for reading, for reading and
// writing, or for both with creation. Write without read is refused as an invalid parameter, which
// the first path test checks.
constexpr UINT64 kRead = EFI_FILE_MODE_READ, kWrite = kRead | EFI_FILE_MODE_WRITE,
                 kCreate = kWrite | EFI_FILE_MODE_CREATE;

// File information with room for a name.
struct Info {
  // The alignment lets these bytes be used as an EFI_FILE_INFO, whose name runs on past the end of
  // the declared struct. Its fixed part takes 80 bytes, which leaves 944 for the name.
  alignas(EFI_FILE_INFO) char Bytes[1024]{};
  EFI_FILE_INFO* operator->() { return reinterpret_cast<EFI_FILE_INFO*>(Bytes); }
};

// A volume over a scratch directory, attached to the bench's machine. Tests act through protocol
// handles from Open and look at the result from the host's side with Get and the filesystem
// library, so a fault in the volume cannot hide behind its own answers. The helpers that change a
// file's information all go through Change.
class Storage : public testing::Test, public Bench {
 protected:
  Storage() {
    // This makes Top as well as Dir, and has to come first because an ofstream does not create
    // missing directories.
    fs::create_directories(Top / "Dir");
    Put("Dir/File.txt", "hello");
    // This file lands beside the volume's directory, not in it, as the target that paths and links
    // must fail to reach.
    Put("../secret", "secret");
    Device = &Host.Attach<Volume>(Top);
    Device->OpenVolume(Device, &Root);
  }

  void Put(const std::string& Name, std::string_view Data) { std::ofstream(Top / Name) << Data; }
  // A file that is missing reads as an empty string, just as an empty one does.
  std::string Get(const std::string& Name) { return (std::stringstream() << std::ifstream(Top / Name).rdbuf()).str(); }

  Result<FilePointer> Open(const std::string& Path, UINT64 Mode = kRead, UINT64 Attributes = 0) {
    FilePointer File;
    TRY(Root->Open(Root, &File, ToUcs2(Path).c_str(), Mode, Attributes));
    return File;
  }

  // Reads up to 64 bytes from the handle's position, which moves on, so a second call continues
  // where the first ended. The string is built from the returned size and therefore keeps zero
  // bytes.
  static Result<std::string> Read(FilePointer File) {
    char Data[64];
    UINTN Size = sizeof Data;
    TRY(File->Read(File, &Size, Data));
    return std::string(Data, Size);
  }

  // The size goes in as the bytes offered and comes back as the bytes written. A failed write must
  // report 0, so a write that is partly done fails the test.
  static EFI_STATUS Write(FilePointer File, std::string_view Data) {
    UINTN Size = Data.size();
    const EFI_STATUS Status = File->Write(File, &Size, Data.data());
    EXPECT_EQ(Size, EFI_ERROR(Status) ? 0 : Data.size());
    return Status;
  }

  static Names List(FilePointer Directory) {
    Names Found;
    Info Entry;
    // Read replaces Size with the length of the entry, so the full room is restored before each
    // call. Success with size 0 marks the end. Listing starts at the handle's position, and a
    // second listing needs SetPosition to 0 first.
    for (UINTN Size; Size = sizeof Entry, Directory->Read(Directory, &Size, &Entry) == EFI_SUCCESS && Size != 0;)
      Found.push_back(ToUtf8(Entry->FileName));
    return Found;
  }

  static Info InfoOf(FilePointer File) {
    Info Record;
    UINTN Size = sizeof Record;
    EXPECT_EQ(File->GetInfo(File, &EFI_FILE_INFO::Guid, &Size, &Record), EFI_SUCCESS);
    return Record;
  }

  // Reads the whole record, lets Edit alter it and sends it all back, so fields that Edit leaves
  // alone return with the values the volume has just shown.
  static EFI_STATUS Change(FilePointer File, auto Edit) {
    Info Record = InfoOf(File);
    Edit(Record);
    return File->SetInfo(File, &EFI_FILE_INFO::Guid, sizeof Record, &Record);
  }
  static EFI_STATUS Rename(FilePointer File, const std::string& Name) {
    // The copy returns how many units it wrote, at most 400, and that is where the terminator
    // goes. Renaming File.txt to New writes three units and a zero at index 3, which cuts off the
    // rest of the old name.
    return Change(File, [&](Info& Record) { Record->FileName[ToUcs2(Name).copy(Record->FileName, 400)] = 0; });
  }
  static EFI_STATUS Resize(FilePointer File, UINT64 Size) {
    return Change(File, [&](Info& Record) { Record->FileSize = Size; });
  }
  // Replaces the whole attribute word instead of adding to it, so passing 0 clears what was set.
  static EFI_STATUS Mark(FilePointer File, UINT64 Attributes) {
    return Change(File, [&](Info& Record) { Record->Attribute = Attributes; });
  }

  // Declared before Top, whose initialiser reads it.
  ScratchDirectory Scratch;
  fs::path Top = Scratch / "volume";
  Volume* Device;
  FilePointer Root;
};

TEST_F(Storage, PathsLeadWhereTheyWouldOnFat) {
  Put("Dir/Ärger", "");
  // Letter case, doubled backslashes, dots, and spaces and dots around a name make no difference,
  // and the name comes back as the host spells it, not as the caller did.
  for (const char* Path : {"Dir\\File.txt", "\\dIR\\FILE.TXT", ".\\dir\\\\..\\dir\\file.txt", "dir\\ file.txt. ."})
    EXPECT_EQ(ToUtf8(InfoOf(Open(Path).value())->FileName), "File.txt") << Path;
  EXPECT_TRUE(Open("dir\\äRGER"));
  // Opening with the create mode keeps the contents of a file that is already there.
  EXPECT_EQ(Read(Open("DIR\\FILE.TXT", kCreate).value()), "hello");

  // Creation makes the last part of a path at most. A missing parent is an error even where a
  // following .. would step back out of it.
  for (const char* Path : {"none\\x", "dir\\file.txt\\x", "none\\..\\dir"})
    EXPECT_EQ(StatusOf(Open(Path, kCreate)), EFI_NOT_FOUND) << Path;
  // The name of 256 letters is one longer than FAT allows.
  for (const std::string& Name : Names{"a*", "a:b", "a\tb", "...", std::string(256, 'x')})
    EXPECT_EQ(StatusOf(Open(Name, kCreate)), EFI_INVALID_PARAMETER) << Name;
  EXPECT_EQ(StatusOf(Open("dir", EFI_FILE_MODE_WRITE)), EFI_INVALID_PARAMETER);
}

TEST_F(Storage, APathEndingInABackslashNamesADirectory) {
  // The trailing backslash demands a directory: an existing plain file counts as not found, and a
  // new one is an invalid request unless the directory attribute comes with it.
  const struct {
    const char* Path;
    UINT64 Mode;
    UINT64 Attributes;
    EFI_STATUS Status;
  } Cases[] = {
      {"dir\\file.txt\\", kRead, 0, EFI_NOT_FOUND},
      {"dir\\file.txt\\", kCreate, 0, EFI_NOT_FOUND},
      {"\\dir\\.\\file.txt\\\\", kWrite, 0, EFI_NOT_FOUND},
      {"dir\\", kRead, 0, EFI_SUCCESS},
      {"\\", kWrite, 0, EFI_SUCCESS},
      {"dir\\plain\\", kCreate, 0, EFI_INVALID_PARAMETER},
      {"dir\\folder\\", kCreate, EFI_FILE_DIRECTORY, EFI_SUCCESS},
  };
  for (const auto& [Path, Mode, Attributes, Status] : Cases) {
    const Result<FilePointer> File = Open(Path, Mode, Attributes);
    EXPECT_EQ(StatusOf(File), Status) << Path;
    if (File)
      EXPECT_TRUE(InfoOf(*File)->Attribute & EFI_FILE_DIRECTORY) << Path;
  }
  // The refused creation must not leave a plain file behind.
  EXPECT_FALSE(fs::exists(Top / "Dir/plain"));
  EXPECT_TRUE(fs::is_directory(Top / "Dir/folder"));

  // New names follow the same rule: the ending is refused for a file and accepted for a directory.
  // A name without a leading backslash stays in the same parent, so the folder becomes Dir/Moved.
  EXPECT_EQ(Rename(Open("dir\\file.txt", kWrite).value(), "moved\\"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Rename(Open("dir\\folder", kWrite).value(), "Moved\\"), EFI_SUCCESS);
  EXPECT_TRUE(fs::is_regular_file(Top / "Dir/File.txt"));
  EXPECT_TRUE(fs::is_directory(Top / "Dir/Moved"));
}

TEST_F(Storage, NothingLeadsOutOfTheDirectory) {
  // The three links cover a file that exists outside, one that does not, which creation through
  // the link would plant there, and the parent directory itself.
  fs::create_symlink("../secret", Top / "link");
  fs::create_symlink("../planted", Top / "dangling");
  fs::create_directory_symlink("..", Top / "up");
  const FilePointer File = Open("dir\\file.txt", kWrite).value();
  for (const char* Path :
       {"..\\secret", "dir\\..\\..\\secret", "../secret", "link", "up\\secret", "dangling", "up\\new"}) {
    EXPECT_FALSE(Open(Path)) << Path;
    EXPECT_FALSE(Open(Path, kCreate)) << Path;
    // The leading backslash makes the new name start at the root instead of in the file's own
    // directory.
    EXPECT_NE(Rename(File, std::string("\\") + Path), EFI_SUCCESS) << Path;
  }
  EXPECT_EQ(List(Root), Names{"Dir"});
  EXPECT_EQ(Get("../secret"), "secret");
  // The scratch directory still holds just the secret and the volume, so neither "planted" nor
  // "new" was created beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(Scratch.Path()), {}), 2);
}

TEST_F(Storage, ListingsHaveTheDotsBelowTheRootAndFollowTheHost) {
  const FilePointer Directory = Open("dir").value();
  Put("Dir/b", "");
  Put("Dir/not:fat", "");
  // With no room, Read reports the size it needs and stays at the first entry, which is why the
  // listing below still begins with a dot. The size is 80 fixed bytes plus 4 for the dot and its
  // terminator.
  UINTN Size = 0;
  EXPECT_EQ(Directory->Read(Directory, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 80 + sizeof u".");
  // Removed after the first read, yet absent from the listing. The name with a colon is left out
  // too, as FAT could not hold it.
  fs::remove(Top / "Dir/b");
  EXPECT_EQ(List(Directory), (Names{".", "..", "File.txt"}));

  Put("Dir/a", "");
  // A directory can be rewound but not positioned elsewhere. Rewinding also picks up files added
  // since, here "a", sorted without regard to case.
  EXPECT_EQ(Directory->SetPosition(Directory, 1), EFI_UNSUPPORTED);
  EXPECT_EQ(Directory->SetPosition(Directory, 0), EFI_SUCCESS);
  EXPECT_EQ(List(Directory), (Names{".", "..", "a", "File.txt"}));
}

TEST_F(Storage, HandlesShareAFileThroughWritesRenamesAndDeletion) {
  const FilePointer Reader = Open("dir\\file.txt").value(), Writer = Open("dir\\file.txt", kWrite).value();
  EXPECT_EQ(Write(Reader, "x"), EFI_ACCESS_DENIED);
  EXPECT_EQ(Resize(Reader, 0), EFI_ACCESS_DENIED);
  // The largest position stands for the end of the file, so the write appends and gives "hello!".
  Writer->SetPosition(Writer, MAX_UINT64);
  EXPECT_EQ(Write(Writer, "!"), EFI_SUCCESS);

  const FilePointer Directory = Open("dir", kWrite).value();
  // A directory cannot move into itself, but may change the case of its own name even though that
  // name is already taken, by itself.
  EXPECT_EQ(Rename(Directory, "dir\\inner"), EFI_ACCESS_DENIED);
  EXPECT_EQ(Rename(Directory, "DIR"), EFI_SUCCESS);
  EXPECT_EQ(Rename(Writer, "\\dir"), EFI_ACCESS_DENIED);
  EXPECT_EQ(Rename(Writer, "New"), EFI_SUCCESS);
  // Growing from 6 to 7 bytes adds a zero. A size of 2 to the 32nd is one byte more than FAT can
  // record.
  EXPECT_EQ(Resize(Writer, 7), EFI_SUCCESS);
  EXPECT_EQ(Resize(Writer, 1ULL << 32), EFI_VOLUME_FULL);
  // The explicit length of 7 takes in the literal's terminator, matching the added zero. The
  // reader now stands at 7, so once the file shrinks to 2 its position lies beyond the end and
  // reading fails.
  EXPECT_EQ(Read(Reader), std::string("hello!", 7));
  EXPECT_EQ(Resize(Writer, 2), EFI_SUCCESS);
  EXPECT_EQ(StatusOf(Read(Reader)), EFI_DEVICE_ERROR);
  EXPECT_EQ(Get("DIR/New"), "he");

  // The directory is not empty and stays, but its handle is closed all the same: the list of open
  // files no longer has it, and shows both file handles under their new path.
  EXPECT_EQ(Directory->Delete(Directory), EFI_WARN_DELETE_FAILURE);
  EXPECT_EQ(Device->OpenFiles(), (Names{"\\", "\\DIR\\New", "\\DIR\\New"}));
  EXPECT_EQ(Writer->Delete(Writer), EFI_SUCCESS);
  // A new file under the old name is a different file. Had the reader been tied to the name, it
  // would find " file" at position 7 instead of an error.
  EXPECT_EQ(Write(Open("dir\\New", kCreate).value(), "another file"), EFI_SUCCESS);
  EXPECT_EQ(StatusOf(Read(Reader)), EFI_DEVICE_ERROR);
}

TEST_F(Storage, AttributesTimesAndTheLabelHold) {
  const EFI_TIME Noon{2001, 2, 3, 12, 0, 0};
  System.RuntimeServices->SetTime(&Noon);
  const FilePointer File = Open("dir\\file.txt", kWrite).value();
  EXPECT_EQ(Mark(File, EFI_FILE_HIDDEN), EFI_SUCCESS);
  // Writing sets the archive bit by itself, next to the hidden bit set before.
  EXPECT_EQ(Write(File, "J"), EFI_SUCCESS);
  EXPECT_EQ(InfoOf(File)->Attribute, EFI_FILE_HIDDEN | EFI_FILE_ARCHIVE);
  EXPECT_EQ(InfoOf(File)->ModificationTime.Year, 2001);
  EXPECT_EQ(Change(File, [](Info& Record) { Record->ModificationTime.Day = 30; }), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Change(File, [](Info& Record) { Record->CreateTime = {1999, 12, 31}; }), EFI_SUCCESS);
  EXPECT_EQ(Mark(File, EFI_FILE_DIRECTORY), EFI_ACCESS_DENIED);

  EXPECT_EQ(Mark(File, EFI_FILE_READ_ONLY | EFI_FILE_SYSTEM), EFI_SUCCESS);
  // The read-only file survives, but the handle is gone after Delete, hence the fresh one below.
  // That one also shows that attributes and times outlive the handle that set them.
  EXPECT_EQ(File->Delete(File), EFI_WARN_DELETE_FAILURE);
  EXPECT_EQ(StatusOf(Open("dir\\file.txt", kWrite)), EFI_ACCESS_DENIED);
  const FilePointer Again = Open("dir\\file.txt").value();
  EXPECT_EQ(InfoOf(Again)->Attribute, EFI_FILE_READ_ONLY | EFI_FILE_SYSTEM);
  EXPECT_EQ(InfoOf(Again)->CreateTime.Year, 1999);
  // Attributes may be changed through a handle opened for reading; otherwise a read-only file,
  // which refuses to open for writing, could not be released.
  EXPECT_EQ(Mark(Again, 0), EFI_SUCCESS);
  EXPECT_TRUE(Open("dir\\file.txt", kWrite));

  EXPECT_EQ(Root->SetInfo(Root, &EFI_FILE_SYSTEM_VOLUME_LABEL_ID, sizeof u"BOOT", u"BOOT"), EFI_SUCCESS);
  // Four bytes hold "un" and no terminator.
  EXPECT_EQ(Root->SetInfo(Root, &EFI_FILE_SYSTEM_VOLUME_LABEL_ID, 4, u"unterminated"), EFI_BAD_BUFFER_SIZE);
  Info Record;
  UINTN Size = sizeof Record;
  EXPECT_EQ(Root->GetInfo(Root, &EFI_FILE_SYSTEM_INFO::Guid, &Size, &Record), EFI_SUCCESS);
  EXPECT_EQ(ToUtf8(reinterpret_cast<EFI_FILE_SYSTEM_INFO*>(Record.Bytes)->VolumeLabel), "BOOT");
}

TEST_F(Storage, TimesStayWithinTheYearsThatFatHolds) {
  const auto Reading = [](const EFI_TIME& Time) {
    return std::tuple(Time.Year, Time.Month, Time.Day, Time.Hour, Time.Minute, Time.Second);
  };
  const FilePointer File = Open("dir\\file.txt", kWrite).value();
  // The years run from 1980 to 2107 inclusive, with both edges tried from either side. Leap days
  // and the nanosecond, whose limit is 999,999,999, are checked as well.
  const struct {
    EFI_TIME Time;
    EFI_STATUS Status;
  } Cases[] = {
      {{1980, 1, 1, 0, 0, 0}, EFI_SUCCESS},
      {{2107, 12, 31, 23, 59, 59}, EFI_SUCCESS},
      {{2000, 2, 29, 6, 30, 0}, EFI_SUCCESS},
      {{1979, 12, 31, 23, 59, 59}, EFI_INVALID_PARAMETER},
      {{1970, 1, 1, 0, 0, 0}, EFI_INVALID_PARAMETER},
      {{2108, 1, 1, 0, 0, 0}, EFI_INVALID_PARAMETER},
      {{2001, 2, 29, 6, 30, 0}, EFI_INVALID_PARAMETER},
      {{2001, 2, 3, 6, 30, 0, 0, 1'000'000'000}, EFI_INVALID_PARAMETER},
  };
  for (const auto& [Time, Status] : Cases) {
    // A refused time must leave the earlier one in place.
    const EFI_TIME Before = InfoOf(File)->ModificationTime;
    EXPECT_EQ(Change(File, [&](Info& Record) { Record->ModificationTime = Time; }), Status) << Time.Year;
    EXPECT_EQ(Reading(InfoOf(File)->ModificationTime), Reading(Status == EFI_SUCCESS ? Time : Before)) << Time.Year;
  }

  // What the host dates outside those years shows the nearest time that FAT holds, and takes it back unchanged.
  const struct {
    time_t Host;
    EFI_TIME Shown;
  } Dated[] = {
      {0, {1980, 1, 1, 0, 0, 0}}, {7'000'000'000, {2107, 12, 31, 23, 59, 59}},  // In 2191
  };
  const fs::path HostFile = Top / "Dir/File.txt";
  for (const auto& [Host, Shown] : Dated) {
    const timespec Times[] = {{Host, 0}, {Host, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, HostFile.c_str(), Times, 0), 0);
    EXPECT_EQ(Reading(InfoOf(File)->ModificationTime), Reading(Shown)) << Host;
    EXPECT_EQ(Reading(InfoOf(File)->LastAccessTime), Reading(Shown)) << Host;
    // Mark sends the shown, limited time back along with the attribute. The volume has to see that
    // it is unchanged, or the host's 1970 would turn into 1980.
    EXPECT_EQ(Mark(File, EFI_FILE_HIDDEN), EFI_SUCCESS) << Host;
    struct stat Status;
    ASSERT_EQ(stat(HostFile.c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mtime, Host);
  }

  // A machine whose clock is set beyond 2107 stamps a new file with the latest time that FAT holds.
  const EFI_TIME Late{2150, 6, 1, 12, 0, 0};
  ASSERT_EQ(System.RuntimeServices->SetTime(&Late), EFI_SUCCESS);
  EXPECT_EQ(Reading(InfoOf(Open("late", kCreate).value())->CreateTime), Reading({2107, 12, 31, 23, 59, 59}));
}

TEST_F(Storage, TenThousandFilesAreOpenAtOnceOnFewDescriptors) {
  rlimit Old;
  getrlimit(RLIMIT_NOFILE, &Old);
  // The soft limit alone is lowered, so it can be raised again without privileges. With 64
  // descriptors, a volume that kept one for each handle would fail early in the first loop.
  const rlimit Few{64, Old.rlim_max};
  setrlimit(RLIMIT_NOFILE, &Few);
  std::vector<FilePointer> Files;
  for (int Number = 0; Number < 10'000; ++Number)
    Files.push_back(Open("dir\\f" + std::to_string(Number), kCreate).value());
  for (int Number = 0; Number < 10'000; ++Number) {
    // The second handle uses the other letter case, and the number read back shows that every
    // handle still reaches its own file.
    const FilePointer Reader = Open("DIR\\F" + std::to_string(Number)).value();
    ASSERT_EQ(Write(Files[Number], std::to_string(Number)), EFI_SUCCESS);
    ASSERT_EQ(Read(Reader), std::to_string(Number));
  }
  setrlimit(RLIMIT_NOFILE, &Old);
}

TEST_F(Storage, InjectedFaultsChangeNothing) {
  const FilePointer File = Open("new", kCreate).value();
  // The second write fails, and three bytes are free. "a" leaves 2, the failed "b" costs nothing,
  // and "cde" does not fit. Deleting the five bytes of "hello" makes 7, enough for "fgh".
  Device->Faults.Write = 2;
  Device->Faults.FreeBytes = 3;
  EXPECT_EQ(Write(File, "a"), EFI_SUCCESS);
  EXPECT_EQ(Write(File, "b"), EFI_DEVICE_ERROR);
  EXPECT_EQ(Write(File, "cde"), EFI_VOLUME_FULL);
  const FilePointer Other = Open("dir\\file.txt", kWrite).value();
  EXPECT_EQ(Other->Delete(Other), EFI_SUCCESS);
  EXPECT_EQ(Write(File, "fgh"), EFI_SUCCESS);

  Device->Faults.CannotRenameOrResize = true;
  EXPECT_EQ(Rename(File, "other"), EFI_ACCESS_DENIED);
  EXPECT_EQ(Resize(File, 0), EFI_ACCESS_DENIED);
  Device->Faults.ReadOnly = true;
  EXPECT_EQ(Write(File, "i"), EFI_WRITE_PROTECTED);
  EXPECT_EQ(StatusOf(Open("new", kWrite)), EFI_WRITE_PROTECTED);
  EXPECT_EQ(Get("new"), "afgh");
}

TEST_F(Storage, ADiskTransfersWholeBlocksWithinItsFile) {
  // Two blocks and 4 bytes over. The tail belongs to no block, so the last block is 1 and the tail
  // must come through unchanged.
  Put("image", std::string(512, 'a') + std::string(512, 'b') + "tail");
  Disk& Drive = Host.Attach<Disk>(Top / "image");
  EXPECT_EQ(Drive.Media->LastBlock, 1U);
  // Reading block 1 fills the first half with b and leaves x in the second, so writing both halves
  // from block 0 gives b, then x.
  std::string Blocks(1024, 'x');
  EXPECT_EQ(Drive.ReadBlocks(&Drive, 0, 1, 512, Blocks.data()), EFI_SUCCESS);
  EXPECT_EQ(Drive.WriteBlocks(&Drive, 0, 0, 1024, Blocks.data()), EFI_SUCCESS);
  EXPECT_EQ(Drive.WriteBlocks(&Drive, 0, 1, 1024, Blocks.data()), EFI_INVALID_PARAMETER);
  // The largest block number plus two blocks wraps round to 1, so a range check that simply adds
  // would let this through.
  EXPECT_EQ(Drive.WriteBlocks(&Drive, 0, MAX_UINT64, 1024, Blocks.data()), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Drive.WriteBlocks(&Drive, 0, 0, 100, Blocks.data()), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(Drive.WriteBlocks(&Drive, 1, 0, 512, Blocks.data()), EFI_MEDIA_CHANGED);
  EXPECT_EQ(Get("image"), std::string(512, 'b') + std::string(512, 'x') + "tail");

  // A missing file, a directory and a file of 5 bytes, less than one block, are refused on
  // construction.
  for (const char* Unfit : {"none", "Dir", "Dir/File.txt"})
    EXPECT_THROW(Disk(Top / Unfit), std::runtime_error) << Unfit;
}

}  // namespace
