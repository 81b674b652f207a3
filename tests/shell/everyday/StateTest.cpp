// The commands that change the shell's own state: cd, mkdir, set, load and map.
#include "lib/base/Protocol.h"
#include "tests/support/shell/CommandTest.h"
#include "uefi/protocol/DriverBinding.h"

// Changes the shell's state with one command and reads it back with another, or past the shell
// through its protocol, the volume's files and the count of open handles. The rows of a table
// share one shell, so a path or name used in one may have been made by a row above it. MapTest
// adds file systems with made-up device paths, so that the order in which names are handed out can
// be foretold.
TEST_F(CommandTest, CdResolvesEveryFormOfPath) {
  WriteFile("a/b c/file", "");
  // Each step starts where the one before ended. A bare "fs0:" keeps the directory, and ".." at
  // the root stays there. Slashes, "." and a trailing separator are tidied away, and the map name
  // is stored in capitals.
  const std::pair<const char*, const char*> Steps[] = {{"a", "FS0:\\a"},      {"\"b c\"", "FS0:\\a\\b c"},
                                                       {"..", "FS0:\\a"},     {"fs0:", "FS0:\\a"},
                                                       {"\\", "FS0:"},        {"..", "FS0:"},
                                                       {"fs0:a", "FS0:\\a"},  {"\"fs0:/a/./b c/\"", "FS0:\\a\\b c"},
                                                       {"Fs0:\\a", "FS0:\\a"}};
  for (const auto& [Path, Reached] : Steps) {
    EXPECT_EQ(Shell(std::string("cd ") + Path), "") << Path;
    EXPECT_EQ(ShellVariable("cwd"), Reached) << Path;
  }
  // Only one volume is mapped, so fs1: has no mapping.
  Expect({{"cd fs1:\\a", "cd: No mapping found.\n", SHELL_NOT_FOUND},
          {"cd \"b c\\file\"", "cd: 'FS0:\\a\\b c\\file' is not a directory.\n", SHELL_NOT_FOUND},
          {"cd a b", "cd: Too many arguments.\n", SHELL_INVALID_PARAMETER},
          {"cd -x ..", "cd: Unknown flag - '-x'\nFS0:\\a\n", SHELL_INVALID_PARAMETER},
          {"cd", "FS0:\\a\n"},
          {"cd..", ""},
          {"cd", "FS0:\n"}});
}

TEST_F(CommandTest, WithoutACurrentDirectoryCdAndLsSayWhy) {
  WriteFile("a/f", "");
  StartBareShell(u"-nostartup -noversion");
  // Even "\a" is refused: it starts at a root, but without a current directory nothing says on
  // which volume.
  Expect({{"cd", "cd: Current directory not specified.\n", SHELL_NOT_FOUND},
          {"cd a", "cd: Current directory not specified.\n", SHELL_NOT_FOUND},
          {"ls", "ls: Current directory not specified.\n", SHELL_NOT_FOUND},
          {"ls \\a", "ls: Current directory not specified.\n", SHELL_NOT_FOUND}});
  EXPECT_TRUE(Shell("ls fs0:\\a").contains("  f\n")) << "a map name needs no current directory";
}

TEST_F(CommandTest, MkdirMakesParentsAndStopsAtAFailure) {
  WriteFile("file", "");
  // A directory that exists already is reported and the rest are still made, so f appears. One
  // that cannot be made, here because its parent is a file, ends the command: g was made before
  // it, and h is never tried.
  Expect({{"mkdir a\\b\\c fs0:/d/e/", ""},
          {"md a f", "Directory 'a' already exists.\n", SHELL_INVALID_PARAMETER},
          {"mkdir g file\\x h", "Directory 'file\\x' unable to create.\n", SHELL_ACCESS_DENIED},
          {"mkdir", "mkdir: Too few arguments.\n", SHELL_INVALID_PARAMETER}});
  for (const char* Made : {"a/b/c", "d/e", "f", "g"})
    EXPECT_TRUE(HasFile(Made)) << Made;
  EXPECT_FALSE(HasFile("h"));
}

TEST_F(CommandTest, SetShowsChangesAndDeletes) {
  // Without -v a variable is kept across restarts. The shell's own cwd can be neither set nor
  // deleted.
  Expect({{"set -v tmp \"1 2\"", ""},
          {"set kept 3", ""},
          {"set tmp", "     tmp = 1 2\n"},
          {"set -d", "set: Missing argument for flag - '-d'\n"},
          {"set -d tmp x", "set: Too many arguments.\n"},
          {"set a b c", "set: Too many arguments.\n"},
          {"set cwd x", "set: Unable to set cwd\n"},
          {"set -d cwd", "set: Environment Variable 'cwd' could not be deleted.\n"}});
  EXPECT_TRUE(Shell("set").contains("    kept = 3\n"));
  // The listing prints both kinds alike, so only the attributes tell which one lasts.
  for (const auto& [Name, Lasting] : {std::pair(u"tmp", false), {u"kept", true}}) {
    UINT32 Attributes = 0;
    ShellProtocol().GetEnvEx(Name, &Attributes);
    EXPECT_EQ((Attributes & EFI_VARIABLE_NON_VOLATILE) != 0, Lasting);
  }
  Expect({{"set -d tmp", ""}, {"set tmp", "set: Environment Variable 'tmp' not defined.\n"}});
  EXPECT_EQ(DebugOutput(), "");
}

TEST_F(CommandTest, LoadStartsOnlyDriversAndRemembersAnyFailure) {
  static int Offers;
  // Refuses whatever it is offered but counts the offers, which shows whether load went on to
  // connect drivers. The count is static because the lambda cannot capture.
  static constexpr EFI_DRIVER_BINDING_PROTOCOL kWatcher{.Supported = [](auto...) { return ++Offers, EFI_UNSUPPORTED; }};
  Install<EFI_DRIVER_BINDING_PROTOCOL>(&kWatcher);
  CopyImage("Shell", "app.efi");
  CopyImage("CoreServices", "driver.efi");
  WriteFile("text.efi", "no image");
  StartShell();

  // Images that are turned down must be unloaded again, so the count has to come back to this.
  const UINTN Handles = InUse().Handles;
  // A missing file does not stop the next from being tried, and the first failure sets the status:
  // not found, although text.efi then fails with a device error.
  Expect({{"load app.efi", "Image 'FS0:\\app.efi' is not a driver.\n", SHELL_DEVICE_ERROR},
          {"load none t*", "load: File not found - 'none'\nImage 'FS0:\\text.efi' is not an image.\n", SHELL_NOT_FOUND},
          {"load -nc", "load: Too few arguments.\n", SHELL_INVALID_PARAMETER}});
  EXPECT_EQ(InUse().Handles, Handles);

  // Starting the shell may already have made offers, so the count begins afresh here.
  Offers = 0;
  const std::string Output = Shell("load -nc text.efi driver.efi");
  EXPECT_TRUE(Output.contains("Image 'FS0:\\driver.efi' loaded at ") && Output.ends_with(" - Success\n")) << Output;
  // The driver loaded last and well, yet the earlier failure of text.efi is what remains.
  EXPECT_EQ(LastError(), SHELL_DEVICE_ERROR);
  EXPECT_EQ(Offers, 0);
  // Without -nc the drivers are connected, so the watcher is asked.
  EXPECT_EQ(StatusOfLine("load driver.efi"), SHELL_SUCCESS);
  EXPECT_GT(Offers, 0);
}

namespace {

// Beside the volume, two file systems that sort before it: a CD-ROM from the start, and a USB disk that comes later.
struct MapTest : CommandTest {
  MapTest() { Add(HardwarePath(0, 0) / ATAPI_DEVICE_PATH{} / CDROM_DEVICE_PATH{}); }

  void Add(const HardwarePath& Path) {
    // The file system can be mapped but not opened, which is enough for names.
    static constexpr EFI_SIMPLE_FILE_SYSTEM_PROTOCOL kEmpty{.OpenVolume = kUnsupported};
    // A null handle makes the installation create a new one.
    EFI_HANDLE Handle = nullptr;
    // The firmware holds on to the pointer it is given, so Keep has to hold a copy of the path
    // that outlives this call.
    EXPECT_SUCCESS(Keep<HardwarePath>(Path).Install<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(*gBS, Handle, &kEmpty));
  }
  // Column 1 of a record is the word Mappings itself and column 2 the name, so this gives one name
  // a line in the order map lists them.
  std::string Names(const std::string& Options) { return Shell("map " + Options + " -sfo | parse Mappings 2"); }

  const std::string CdPath = "PciRoot(0x0)/Pci(0x0,0x0)/Ata(0x0)/CDROM(0x0)";
};

}  // namespace

TEST_F(MapTest, ViewsChooseDevicesAndNames) {
  // The CD-ROM sorts first and takes FS0; the volume is FS1.
  EXPECT_EQ(Names(""), "FS0:\nFS1:\nBLK0:\n");
  EXPECT_EQ(Names("-c"), "CD0a0:\nHD1a1:\n");
  // Devices are listed in the order of the types asked for, so the volume comes before the CD-ROM.
  EXPECT_EQ(Names("-t hd*,cd*"), "FS1:\nFS0:\n");
  // FS1 does not match the pattern itself, so it is found by another of its device's names.
  EXPECT_EQ(Names("blk?"), "FS1:\nBLK0:\n");
  Expect({{"map fs0", "Mapping table\n      FS0: Alias(s):CD0a0:\n          " + CdPath + "\n"},
          {"map -c cd0a0", "Mapping table\n    CD0a0: Alias(s):FS0:\n          " + CdPath + "\n"},
          {"map fs0: -sfo", "ShellCommand,\"map\"\nMappings,\"FS0:\",\"" + CdPath + "\",\"CD0a0:\"\n"},
          {"map -t xx", "map: Invalid argument - 'xx'\n", SHELL_INVALID_PARAMETER},
          {"map -t", "map: Too few arguments.\n", SHELL_INVALID_PARAMETER}});
  EXPECT_TRUE(Shell("map -v").contains("Media Type:  CD-Rom\n         Removable:   No\n         Current Dir: FS0:\n"));

  EXPECT_EQ(StatusOfLine("map nosuch"), SHELL_SUCCESS);
  // Clearing the screen first gives the message a known row.
  Shell("cls");
  Shell("map nosuch");
  EXPECT_EQ(Term().Row(1), "map: Cannot find mapped device - 'nosuch'");
}

TEST_F(MapTest, NamesAreAddedDeletedUpdatedAndRebuilt) {
  const std::string Details = Shell("map -v");
  // The first bracket in the details holds the handle number of the first device, FS0, in two
  // digits; map takes it as a target in place of a name.
  const std::string Handle = Details.substr(Details.find('[') + 1, 2);
  // The new name is added beside the old ones, and deleting ignores case. A mapped target needs
  // its colon, since "fs0" without one is refused, and a valid handle is no use if nothing on it
  // can be mapped.
  Expect({{"map disc " + Handle, "Mapping table\n      FS0: Alias(s):CD0a0:;disc:\n          " + CdPath + "\n"},
          {"map -d DISC:", ""},
          {"map -d disc:", "map: Cannot find mapped device - 'disc:'\n", SHELL_INVALID_PARAMETER},
          {"map -d fs0: -v", "map: Parameters conflict.\n", SHELL_INVALID_PARAMETER},
          {"map my-fs fs0:", "map: Invalid argument - 'my-fs'\n", SHELL_INVALID_PARAMETER},
          {"map x fs0", "map: Invalid argument - 'fs0'\n", SHELL_INVALID_PARAMETER},
          {"map x fs9:", "map: Invalid argument - 'fs9:'\n", SHELL_INVALID_PARAMETER},
          {"map x 1", "map: No mappable target found - '1'\n", SHELL_DEVICE_ERROR}});

  // Gives the volume the name FS2 as well, so that the number is taken when the USB disk arrives.
  EXPECT_EQ(StatusOfLine("map fs2 fs1:"), SHELL_SUCCESS);
  Add(HardwarePath(1, 0) / USB_DEVICE_PATH{});
  // An update keeps the names in use and gives the new disk the next free one, FS3.
  EXPECT_EQ(Names("-u"), "FS0:\nFS1:\nFS3:\nBLK0:\n");
  EXPECT_TRUE(Shell("map -v").contains("Media Type:  Unknown\n         Removable:   Yes\n"));
  // A rebuild deals the names out again in path order: the CD-ROM gets FS0, the USB disk FS1 and
  // the volume FS2. The list still shows the volume before the disk.
  EXPECT_EQ(Names("-r"), "FS0:\nFS2:\nFS1:\nBLK0:\n");
}
