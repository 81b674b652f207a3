// loadpcirom, with ROMs put together here around a driver of the tests.
#include "lib/base/DevicePath.h"
#include "lib/base/Protocol.h"
#include "platform/host/BuildDirectory.h"
#include "tests/support/OptionRom.h"
#include "tests/support/shell/CommandTest.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

// Builds option ROM files around a driver, runs loadpcirom on them and checks both the messages
// and which images are really running afterwards. The fixture swaps the ConnectController boot
// service for a counting function that passes the call on; the count and the saved pointer live
// outside the fixture because a plain function has no object to reach them through. Started images
// stay loaded until the test ends, so the expected names add up from command to command.
UINTN mConnections;
decltype(EFI_BOOT_SERVICES::ConnectController) mConnect;

EFI_STATUS CountConnection(EFI_HANDLE Controller, const EFI_HANDLE* Drivers, const EFI_DEVICE_PATH_PROTOCOL* Rest,
                           BOOLEAN Recursive) {
  ++mConnections;
  return mConnect(Controller, Drivers, Rest, Recursive);
}

struct OptionRoms : CommandTest {
  OptionRoms() {
    const auto Bytes = BuildDirectory::OfProgram().Image("RomDriver");
    Driver.assign(Bytes.begin(), Bytes.end());
  }
  void SetUp() override {
    // The counter outlives the fixture object, so without this a test would see the connections of
    // the one before it.
    mConnections = 0;
    mConnect = std::exchange(gBS->ConnectController, CountConnection);
  }
  void TearDown() override {
    gBS->ConnectController = mConnect;
    CommandTest::TearDown();
  }

  // The names of the images that came from ROMs, as their file path nodes give them.
  static std::vector<std::string> Started() {
    std::vector<std::string> Names;
    for (const EFI_HANDLE Handle : LocateHandles(EFI_LOADED_IMAGE_PROTOCOL::Guid).value()) {
      const auto* Image = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Handle).value();
      // An image from a ROM is named by its file and its index there, as in FS0:\rom.bin[1], so
      // the closing bracket sets it apart from images loaded in other ways.
      if (const std::string Name = ToUtf8(DevicePathView(Image->FilePath).First().FileName().View());
          Name.ends_with(']'))
        Names.push_back(Name);
    }
    return Names;
  }

  std::string Driver;
};

TEST_F(OptionRoms, StartsOnlyTheUefiDrivers) {
  ASSERT_FALSE(Driver.empty());
  // The first image is no UEFI driver and is passed over, but it still counts: the driver after it
  // is number 1.
  WriteFile("rom.bin", RomImage({.CodeType = 0}) + RomImage({.Driver = Driver, .Last = true}));
  Expect({{"loadpcirom -nc rom.bin", "Image 'FS0:\\rom.bin' load result: Success\n"}});
  EXPECT_EQ(Started(), std::vector<std::string>{"FS0:\\rom.bin[1]"});
  EXPECT_EQ(mConnections, 0u);

  // An image of any other kind, or that lies about its sizes, is passed over.
  const RomImageSpec Skipped[] = {
      {.Driver = Driver, .Subsystem = 10},
      {.Driver = Driver, .Compression = 2},
      {.Driver = Driver, .Initialized = 0xFFFF},
  };
  std::string Others;
  for (const RomImageSpec& Spec : Skipped)
    Others += RomImage(Spec);
  WriteFile("others.bin", Others + RomImage({.Driver = Driver, .Last = true}));
  Expect({{"loadpcirom others.bin", "Image 'FS0:\\others.bin' load result: Success\n"}});
  // The three skipped images take indexes 0 to 2, and the driver from the first command is still
  // loaded.
  EXPECT_EQ(Started(), (std::vector<std::string>{"FS0:\\rom.bin[1]", "FS0:\\others.bin[3]"}));
  EXPECT_GT(mConnections, 0u);
}

TEST_F(OptionRoms, ExpandsCompressedDrivers) {
  WriteFile("driver.efi", Driver);
  Expect({{"eficompress driver.efi driver.cmp", ""}});
  const std::string Packed = ReadFile("driver.cmp");
  // If the driver did not shrink, the ROM below would not prove that anything was expanded.
  ASSERT_LT(Packed.size(), Driver.size());
  WriteFile("packed.bin", RomImage({.Driver = Packed, .Last = true, .Compression = 1}));
  // The UEFI compression format opens with two 32-bit sizes, and four bytes hold just the first.
  WriteFile("cut.bin", RomImage({.Driver = Packed.substr(0, 4), .Last = true, .Compression = 1}));
  Expect({
      {"loadpcirom -nc packed.bin", "Image 'FS0:\\packed.bin' load result: Success\n"},
      {"loadpcirom -nc cut.bin", "Image 'FS0:\\cut.bin' load result: Not Found\n", SHELL_NOT_FOUND},
  });
  EXPECT_EQ(Started(), std::vector<std::string>{"FS0:\\packed.bin[0]"});
}

TEST_F(OptionRoms, EndsTheWalkAtTheFirstFlaw) {
  std::string Unsigned = RomImage({.Driver = Driver});
  Unsigned[0] = 0;
  std::string NoPcir = RomImage({.Driver = Driver});
  NoPcir[kRomPcirOffset] = 'X';
  std::string OddPcir = RomImage({.Driver = Driver});
  PutLittleEndian(OddPcir, 0x18, kRomPcirOffset + 2, 2);
  const std::string Driving = RomImage({.Driver = Driver});
  // Said is what comes before the result line. A wrong ROM signature is called corrupt, with the
  // image's index; the other flaws end the walk without a word. Where Driving follows the flaw, it
  // is a good driver that would start if the walk went on.
  const struct {
    std::string Rom;
    std::string Said;
  } Cases[] = {
      {Unsigned, "loadpcirom: File 'FS0:\\bad.bin' Image 0 is corrupt.\n"},
      {RomImage({.CodeType = 0}) + "\x55\xAB", "loadpcirom: File 'FS0:\\bad.bin' Image 1 is corrupt.\n"},
      {RomImage({.CodeType = 0, .Last = true}) + Driving, ""},
      {RomImage({.CodeType = 0, .Units = 0}) + Driving, ""},
      {RomImage({.CodeType = 0, .Units = 2}), ""},
      {NoPcir + Driving, ""},
      {OddPcir + Driving, ""},
      {Driving.substr(0, 0x30), ""},
  };
  for (const auto& [Rom, Said] : Cases) {
    WriteFile("bad.bin", Rom);
    Expect({{"loadpcirom -nc bad.bin", Said + "Image 'FS0:\\bad.bin' load result: Not Found\n", SHELL_NOT_FOUND}});
  }
  EXPECT_EQ(Started(), std::vector<std::string>{});
}

TEST_F(OptionRoms, NamesEachImageThatFails) {
  std::string Broken = RomImage({.Driver = Driver});
  // Flipping the bits changes the driver's first byte whatever it was, so the image no longer
  // loads.
  Broken[kRomDriverOffset] ^= 0xFF;
  // The second image loads but is expected not to start, although the same ROM image starts from
  // good.bin. The bytes cannot be the reason, so take care before renaming refuse.bin.
  WriteFile("refuse.bin", Broken + RomImage({.Driver = Driver, .Last = true}));
  WriteFile("good.bin", RomImage({.Driver = Driver, .Last = true}));
  MakeDirectory("dir");
  // One bad file does not keep the next from loading, yet the failure decides the status even when
  // the last file succeeds.
  Expect({
      {"loadpcirom -nc refuse.bin good.bin",
       "loadpcirom: File 'FS0:\\refuse.bin' Image 0 unable to load.\n"
       "loadpcirom: File 'FS0:\\refuse.bin' Image 1 unable to start.\n"
       "Image 'FS0:\\refuse.bin' load result: Not Found\nImage 'FS0:\\good.bin' load result: Success\n",
       SHELL_NOT_FOUND},
      {"loadpcirom -nc dir", "loadpcirom: Directories are not permitted - 'FS0:\\dir'\n", SHELL_INVALID_PARAMETER},
      {"loadpcirom -nc good.bin none*",
       "loadpcirom: Cannot open file - 'none*'\nImage 'FS0:\\good.bin' load result: Success\n", SHELL_ACCESS_DENIED},
      {"loadpcirom none*", "loadpcirom: Cannot open file - 'none*'\nloadpcirom: File not specified\n", SHELL_NOT_FOUND},
      {"loadpcirom", "loadpcirom: Too few arguments.\n", SHELL_INVALID_PARAMETER},
  });
  // The first and the third command each started good.bin, so its name appears twice.
  EXPECT_EQ(Started(), (std::vector<std::string>{"FS0:\\good.bin[0]", "FS0:\\good.bin[0]"}));
}

}  // namespace
