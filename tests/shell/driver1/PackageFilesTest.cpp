// drvcfg's export and import of HII package lists.
#include "lib/hii/Hii.h"
#include "lib/hii/StringTable.h"
#include "tests/shell/driver1/Driver1Test.h"
#include "uefi/protocol/HiiConfigAccess.h"

namespace {

struct Messages : StringTable {
  EFI_STRING_ID Title = Add(2, u"Before");
};
constexpr auto kStrings = StringPackages<kEnglishOnly, Messages>();
constexpr EFI_STRING_ID kTitle = Messages{}.Title;

class PackageFiles : public Driver1Test {
 protected:
  void SetUp() override {
    Label("form", Install<EFI_HII_CONFIG_ACCESS_PROTOCOL>(&mAccess, AddDevice(u"PciRoot(0x7)")));
    LocateHiiServices();
    mList = *PublishPackageList("0D5C7A93-3E68-4F02-9B4D-71C8E2A6F053"_guid, mHandles["form"], {kStrings});
    Expect("drvcfg -o one {form}", "DrvCfg - operation complete.\n");
    Expect("drvcfg -o all", "DrvCfg - operation complete.\n");
    ASSERT_TRUE(StoreHiiString(mList, kTitle, u"After"));
  }
  void TearDown() override {
    mList = {};
    Driver1Test::TearDown();
  }

  std::string Title() { return ToUtf8(*LookupHiiString(mList, kTitle)); }

  EFI_HII_CONFIG_ACCESS_PROTOCOL mAccess{};
  PublishedPackageList mList;
};

TEST_F(PackageFiles, ListsGoBackToTheirDevices) {
  Expect("drvcfg", "Handle[{form}]                        HII Config Access\n");
  Expect("drvcfg {form}", "Handle[{form}]                        HII Config Access\n");
  Expect("drvcfg -i all", "Handle[{form}] successfully updated from file.\nDrvCfg - operation complete.\n");
  EXPECT_EQ(Title(), "Before");
  ASSERT_TRUE(StoreHiiString(mList, kTitle, u"After"));
  Expect("drvcfg -i one {form}", "DrvCfg - operation complete.\n");
  EXPECT_EQ(Title(), "Before");

  mList = {};
  Expect("drvcfg -i one",
         "DevicePath 'PciRoot(0x7)' from file not found in HII DB. Skipped.\nDrvCfg - operation complete.\n");
  Expect("drvcfg -o new {form}", "drvcfg: Handle [{form}] is not a valid Device\n", SHELL_DEVICE_ERROR);
  Expect("drvcfg -o new 1", "Handle [01] does not support configuration.\n", SHELL_UNSUPPORTED);
  AttachVolume().Faults.Write = 1;
  Expect("drvcfg -o new", "drvcfg: Write file error - 'new'\n", SHELL_DEVICE_ERROR);
  EXPECT_FALSE(HasFile("new"));
}

TEST_F(PackageFiles, AFlawAnywhereInTheFileChangesNothing) {
  const std::string Good = ReadFile("one");
  const auto Spoiled = [&](size_t Offset, char Byte) { return Good + std::string(Good).replace(Offset, 1, 1, Byte); };
  const size_t Path = Good.find(PathBytes(u"PciRoot(0x7)"));
  const size_t FirstPackage = sizeof(EFI_HII_PACKAGE_LIST_HEADER);
  for (const std::string& Bytes : {std::string(), Good + "x", Good + Good.substr(0, Good.size() - 1),
                                   Spoiled(FirstPackage + 2, 1), Spoiled(Path + 2, 0), Spoiled(Path + 2, 99)}) {
    WriteFile("bad", Bytes);
    Expect("drvcfg -i bad", "drvcfg: Read file error - 'bad'\n", SHELL_DEVICE_ERROR);
    Expect("drvcfg -i bad {form}", "drvcfg: Read file error - 'bad'\n", SHELL_DEVICE_ERROR);
    EXPECT_EQ(Title(), "After");
  }
}

}  // namespace
