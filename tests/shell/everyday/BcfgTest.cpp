// bcfg, by the bytes of the variables that it writes and against efibootmgr.
#include "lib/base/Text.h"
#include "lib/base/Variable.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/shell/CommandTest.h"

namespace {

using namespace std::string_literals;

// The fixture runs bcfg in the shell and efibootmgr on the same variables, which are kept on disk
// for that. Stored and Store reach a variable's raw bytes without bcfg, so a test can plant
// damaged options and see exactly what was written. Two small files, a.efi and b.efi, serve as the
// programs to boot and as optional data.
struct Bcfg : CommandTest {
  Bcfg() : CommandTest({.VariablesOnDisk = true}) {
    WriteFile("a.efi", "A");
    WriteFile("b.efi", "B");
  }

  // A missing variable reads as "none", so a test can compare for absence as it does for content.
  static std::string Stored(const CHAR16* Name) {
    const auto Value = PlatGlobalVariableReadAlloc(Name);
    return Value ? std::string(Value->begin(), Value->end()) : "none";
  }
  static void Store(const CHAR16* Name, std::string_view Value) {
    EXPECT_SUCCESS(WriteVariable(Name, EFI_GLOBAL_VARIABLE, kVariableNvBsRt, BytesOfElements(Value)));
  }
  // Number and Position are single characters, which suits option numbers and positions of one
  // digit.
  static std::string Added(char Number, char Position) {
    return "Target = 000"s + Number + ".\nbcfg: Add Boot000" + Number + " as " + Position + '\n';
  }

  std::string Efibootmgr(std::initializer_list<std::string> Arguments) {
    // env sets the path for the child process alone. Every argument reaches efibootmgr as it is,
    // with no shell to quote for.
    std::vector<std::string> Line = {"env", "EFIVARFS_PATH=" + VariablesDirectory().Path() + '/', "efibootmgr"};
    Line.insert(Line.end(), Arguments);
    PeerProcess Peer(Line);
    EXPECT_EQ(Peer.Wait(), 0) << Peer.Output();
    return Peer.Output();
  }

  // The handle that the first file system's details name.
  std::string VolumeHandle() {
    const std::string Details = Shell("map -v");
    // Takes the two characters after the first "[", so it counts on a handle number of two digits.
    return Details.substr(Details.find('[') + 1, 2);
  }

  // Active, described as "X", and loading the file "f".
  const std::string Small = "\1\0\0\0\x0C\0X\0\0\0\4\4\x08\0f\0\0\0\x7F\xFF\4\0"s;
};

TEST_F(Bcfg, EfibootmgrReadsWhatIsAddedMovedModifiedAndRemoved) {
  // Position 10 lies beyond the end, so the second option is appended as 1. The third goes in
  // front, giving 2, 0, 1, and moving position 0 to 2 makes it 0, 1, 2. ADDP stores a path that
  // starts at the partition, hence HD(...) where add gives PciRoot(...).
  Expect({{"bcfg boot dump", "No options found.\n"},
          {"bcfg boot add 0 a.efi First", Added('0', '0')},
          {"bcfg BOOT ADDP 10 b* \"The second\"", Added('1', '1')},
          {"bcfg boot add 0 a.efi Third", Added('2', '0')},
          {"bcfg boot mv 0 2", ""}});
  std::string Seen = Efibootmgr({"-v"});
  EXPECT_TRUE(Seen.contains("BootOrder: 0000,0001,0002\n") && Seen.contains("Boot0000* First\tPciRoot(0x0)/") &&
              Seen.contains("Boot0001* The second\tHD(1,GPT,") && Seen.contains("File(\\b.efi)"))
      << Seen;

  // The numbers are positions in the order, which here equal the option numbers. The optional data
  // is set first and must survive the new description and the new path. The ^ lets the quotes
  // through to bcfg, which marks the data as text.
  Expect({{"bcfg boot -opt 2 ^\"root=x quiet^\"", ""},
          {"bcfg boot mod 2 Renamed", ""},
          {"bcfg boot modp 2 b.efi", ""},
          {"bcfg boot modf 0 b.efi", ""},
          {"bcfg boot rm 1", ""},
          {"bcfg driver add 0 a.efi Helper", "Target = 0000.\nbcfg: Add Driver0000 as 0\n"}});
  Seen = Efibootmgr({"-v", "-u"});
  EXPECT_TRUE(Seen.contains("BootOrder: 0000,0002\n") && Seen.contains("Boot0002* Renamed\tHD(1,GPT,") &&
              Seen.contains("File(\\b.efi)root=x quiet") && !Seen.contains("Boot0001") && !Seen.contains("a.efi"))
      << Seen;
  EXPECT_TRUE(Efibootmgr({"--driver"}).contains("DriverOrder: 0000\nDriver0000* Helper"));
}

// efibootmgr makes new options only for real disks, so here it orders and rewrites existing ones.
TEST_F(Bcfg, DumpShowsWhatEfibootmgrWrote) {
  Store(u"Boot0000", Small);
  Store(u"Boot001A", Small + "ro");
  Efibootmgr({"--bootorder", "1A,0"});
  Efibootmgr({"--bootnum", "1A", "--inactive"});
  // efibootmgr changed the variables from outside the machine, so the dump is taken after a
  // restart.
  Restart();
  const auto Entry = [](std::string Position, std::string Number, char Optional) {
    return "Option: " + Position + ". Variable: Boot" + Number + "   \n  Desc    - X\n  DevPath - f\n  Optional- " +
           Optional + '\n';
  };
  EXPECT_EQ(Shell("bcfg boot dump"), Entry("00", "001A", 'Y') + Entry("01", "0000", 'N'));
  // The bytes 72 6F are the "ro" put after the path as optional data.
  EXPECT_TRUE(Shell("bcfg boot dump -v").starts_with(Entry("00", "001A", 'Y') + "  00000000: 72 6F"));
  EXPECT_EQ(Shell("bcfg boot mod 0 Y"), "");
  // efibootmgr prints a star after the number of an active option and a blank for an inactive one.
  // The new description must not set the active bit again.
  EXPECT_TRUE(Efibootmgr({}).contains("Boot001A  Y")) << "it stays inactive";
}

TEST_F(Bcfg, ABadLineChangesNothing) {
  Store(u"Boot0000", Small);
  Store(u"Boot0001", Small);
  // The order is a list of 16-bit numbers, low byte first: 0 and 1. With two entries, position 2
  // is the first one out of range.
  Store(u"BootOrder", "\0\0\1\0"s);
  Store(u"Driver0000", Small);
  Store(u"DriverOrder", "\0\0"s);
  // 10000 is hexadecimal and must not be cut to 16 bits, where it would pass as position 0. In "rm
  // 0 rm 0" the first half is valid by itself, yet it must not be carried out.
  const std::pair<std::string, std::string> Cases[] = {
      {"boot", "Too few arguments."},
      {"boot add 0 a.efi", "Too few arguments."},
      {"both dump", "Driver or Boot must be selected."},
      {"boot list", "Invalid argument - 'list'"},
      {"boot dump 0", "Too many arguments"},
      {"boot rm 0 rm 0", "Too many arguments"},
      {"boot rm 0 1", "Invalid argument - '1'"},
      {"boot rm 0 -v", "Invalid argument - '-v (without dump)'"},
      {"boot rm z", "Invalid argument - 'z'"},
      {"boot rm 2", "Numbers must be under 2."},
      {"boot rm 10000", "Numbers must be under 2."},
      {"boot rm ^^-1", "Numbers must be under 2."},
      {"boot add 10000 a.efi x", "Numbers must be under 2."},
      {"boot mv 1 1", "Numbers must be under 2."},
      {"boot add 0 none x", "Cannot open file - 'none'"},
      {"boot modf 0 *.efi", "The file '*.efi' matches multiple files."},
      {"boot addh 0 FFF x", "Invalid argument - 'Handle Number'"},
      {"boot addh 0 zz x", "Invalid argument - 'Handle Number'"},
      {"boot addh 0 1 x", "The handle [01] does not have DevicePath."},
      {"boot modh 0 1", "Invalid argument - 'Handle should point to controller.'"},
      {"driver addh 0 " + VolumeHandle() + " x", "Invalid argument - 'Handle Number'"},
      {"driver modh 0 " + VolumeHandle(), "Invalid argument - 'Handle Number'"},
      {"boot -opt", "Missing argument for flag - '-opt'"},
      {"boot -opt 0", "Invalid argument - 'Option Index'"},
      {"boot -opt 65536 a.efi", "Invalid argument - 'Option Index'"},
      {"boot -opt 0 none", "File not found - 'none'"},
      {"boot -opt 0 \\", "Unable to set Boot0000"},
      {"boot -opt 0 ^\"a^\" b", "Invalid argument - '\"a\" b'"},
      {"boot -opt 0 0x80000000 0 1 70000 2", "Invalid argument - '70000 2'"},
  };
  for (const auto& [Arguments, Complaint] : Cases)
    EXPECT_EQ(Shell("bcfg " + Arguments), "bcfg: " + Complaint + '\n') << Arguments;
  // Checked once after all the cases: the order, the option and the absence of a hot key show that
  // no line wrote before it complained.
  EXPECT_EQ(Stored(u"BootOrder") + Stored(u"Boot0000") + Stored(u"Key0000"), "\0\0\1\0"s + Small + "none");
  EXPECT_EQ(Stored(u"Driver0000"), Small);
}

TEST_F(Bcfg, DamagedAndUnlistedOptionsAreLeftAlone) {
  // Bytes 4 and 5 hold the length of the path. Here they say 0x7FFF, while the whole variable has
  // 22 bytes.
  const std::string Overlong = Small.substr(0, 4) + "\xFF\x7F" + Small.substr(6);
  Store(u"Boot0000", Overlong);
  Store(u"Boot0002", Small);
  // The order lists Boot0001, which does not exist, and leaves out Boot0002, which does. A new
  // option must avoid both numbers and so becomes 0003.
  Store(u"BootOrder", "\0\0\1\0"s);
  Expect({{"bcfg boot dump", "bcfg: Variable 'Boot0000' corrupt.\nbcfg: Unable to read from 'Boot0001'\n"},
          {"bcfg boot -opt 0 a.efi", "bcfg: Variable 'Boot0000' corrupt.\n"},
          {"bcfg boot mod 0 x", "No options found.\n"},
          {"bcfg boot add 1 a.efi x", Added('3', '1')}});
  EXPECT_EQ(Stored(u"Boot0000") + Stored(u"Boot0002"), Overlong + Small);

  // The option is written before the order, so this failure falls on Boot0004 and the order never
  // names it.
  FailVariableWrite(1);
  EXPECT_EQ(Shell("bcfg boot add 0 a.efi x"), "Target = 0004.\nbcfg: Unable to set Boot0004\n");
  FailVariableWrite(1);
  EXPECT_EQ(Shell("bcfg boot mv 0 1"), "bcfg: Unable to write to 'BootOrder'\n");
  // The 3 was put at position 1 by the earlier add. Neither the failed add nor the failed move has
  // changed the order.
  EXPECT_EQ(Stored(u"BootOrder"), "\0\0\3\0\1\0"s);

  // An entry whose option has gone can still be taken out of the order, but a failed deletion keeps it there.
  FailVariableWrite(1);
  EXPECT_EQ(Shell("bcfg boot rm 1"), "bcfg: Unable to write to 'Boot0003'\n");
  EXPECT_EQ(Shell("bcfg boot rm 2"), "");
  EXPECT_EQ(Stored(u"BootOrder"), "\0\0\3\0"s);
  EXPECT_NE(Stored(u"Boot0003"), "none");
}

TEST_F(Bcfg, OptionalDataAndHotKeys) {
  Store(u"Boot0105", Small + "ten bytes.");
  Store(u"BootOrder", "\5\1");
  Store(u"DriverOrder", "\5\1");
  // Quoted text is stored as 16-bit characters with a final zero. A file's name stands for the
  // file's bytes, and so does a quoted one if such a file exists. Each new value replaces the last
  // one instead of being added to it.
  const std::pair<std::string, std::string> Data[] = {
      {"^\"abc^\"", "a\0b\0c\0\0\0"s}, {"a.efi", "A"}, {"^\"b.efi^\"", "B"}};
  for (const auto& [Typed, Bytes] : Data) {
    EXPECT_EQ(Shell("bcfg boot -opt 0x0 " + Typed), "");
    EXPECT_EQ(Stored(u"Boot0105"), Small + Bytes);
  }

  Store(u"Boot0105", "123456789");  // The check value of CRC-32 is that of this text.
  Store(u"Key0000", "taken");
  Expect({{"bcfg boot -opt 0 0x40000200 0 0x42", ""},
          {"bcfg driver -opt 0 0x40000200 0 0x42", "bcfg: Boot must be selected for hot key options.\n"}});
  // First come the four bytes of 0x40000200, then the check value 0xCBF43926 with its low byte
  // first, the option number 0x0105, a zero and 0x42, each of two bytes. Key0000 is taken, so the
  // next free number is used.
  EXPECT_EQ(Stored(u"Key0001"), "\0\2\0\x40\x26\x39\xF4\xCB\5\1\0\0\x42\0"s);
}

TEST_F(Bcfg, HandlesGiveAControllersOrADriversPath) {
  const EFI_HANDLE Volume = AttachVolume().Handle();
  constexpr EFI_GUID kBus = "5D1B7C52-0F0E-4B8A-9C55-3E1A6F2D7B01"_guid;
  const EFI_HANDLE Parent = Install(kBus, nullptr);
  void* Opened = nullptr;
  // Opening by child controller records Volume as a child of Parent, the relation by which UEFI's
  // driver model knows a controller. The interface itself is null and is not used.
  EXPECT_SUCCESS(
      gBS->OpenProtocol(Parent, &kBus, &Opened, gImageHandle, Volume, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER));
  CopyImage("CoreServices", "driver.efi");
  Shell("load -nc driver.efi");
  Expect({{"bcfg boot addh 0 " + VolumeHandle() + " Disk", Added('0', '0')}});
  const std::string Path = Shell("map fs0 -sfo | parse Mappings 3");
  EXPECT_TRUE(Shell("bcfg boot dump").contains("DevPath - " + Path));

  // Of all the handles, only the driver's own gives the path of its file.
  Expect({{"bcfg driver add 0 a.efi Driver", "Target = 0000.\nbcfg: Add Driver0000 as 0\n"}});
  // The last character of the volume's path is dropped, and the file's part of the path takes its
  // place.
  const std::string File = Path.substr(0, Path.size() - 1) + "/\\driver.efi\n";
  int Matches = 0;
  for (UINTN Index = 1; Index <= InUse().Handles; ++Index) {
    // Sets the path back to a.efi before each try. Otherwise a refused handle would leave the
    // driver's path from an earlier round, and it would be counted again.
    Shell("bcfg driver modf 0 a.efi");
    Shell("bcfg driver modh 0 " + ToUtf8(Format(u"%x", Index)));
    Matches += Shell("bcfg driver dump").contains(File);
  }
  EXPECT_EQ(Matches, 1);
  EXPECT_EQ(Shell("bcfg driver modh 0 " + VolumeHandle()),
            "bcfg: Invalid argument - 'Handle should point to driver image.'\n");
}

}  // namespace
