// What each form of path expands to.
#include "frontdesk/bootmanager/ShortForms.h"

#include "frontdesk/bootmanager/Consoles.h"
#include "frontdesk/bootmanager/PathInstances.h"
#include "tests/frontdesk/bootmanager/BootManagerTest.h"
#include "uefi/protocol/PciIo.h"

namespace {

const std::string kDefaultFile = "/\\EFI\\BOOT\\BOOTAA64.EFI";
constexpr EFI_GUID kCacheVendor = "FAB7E9E1-39DD-4F2B-8408-E20E906CB6DE"_guid;

struct ShortForms : BootManagerTest {
  void ExpectExpansion(const std::string& Form, Strings Expected) {
    Strings Found;
    EXPECT_FALSE(ExpandToNextFullPath(Path(Form), [&](DevicePathView Full) {
      Found.push_back(TextOf(Full));
      return false;
    }));
    for (std::string& Each : Expected)
      Each = Canonical(Each);
    EXPECT_EQ(Found, Expected) << Form;
  }
  void ExpectCache(const std::string& Instances) {
    EXPECT_EQ(Stored(u"HDDP", kCacheVendor), ToVector(Path(Instances).Bytes())) << Instances;
  }
  EFI_HANDLE AddPartition(const std::string& Form) { return WithFileSystem(AddDisk(Form, false, true)); }

  EFI_HANDLE AddPciFunction(const std::string& Form, UINT8 BaseClass) {
    struct Function : EFI_PCI_IO_PROTOCOL {
      UINT8 Space[64];
    };
    auto& Made = Keep<Function>();
    Made.Space[10] = 3;
    Made.Space[11] = BaseClass;
    Made.Pci.Read = [](EFI_PCI_IO_PROTOCOL* This, EFI_PCI_IO_PROTOCOL_WIDTH Width, UINT32 At, UINTN Count, void* Into) {
      PlatMemCopy(Into, static_cast<Function*>(This)->Space + At, Count << Width);
      return EFI_SUCCESS;
    };
    return Install<EFI_PCI_IO_PROTOCOL>(&Made, AddDevice(Form));
  }
};

TEST_F(ShortForms, AWholeMediumGivesTheDefaultFileOfEachFileSystemOnIt) {
  const std::string One = "Pci(1,0)/HD(1,MBR,7,1,1)", Two = "Pci(1,0)/HD(2,MBR,7,2,1)";
  const EFI_HANDLE Disk = AddDisk("Pci(1,0)");
  AddPartition("Pci(2,0)/HD(1,MBR,8,1,1)");
  AddDriver(Disk, [&] { AddPartition(One), AddPartition(Two); });
  ExpectExpansion("Pci(1,0)", {One + kDefaultFile, Two + kDefaultFile});
  EXPECT_EQ(static_cast<FakeBlocks*>(Find<EFI_BLOCK_IO_PROTOCOL>(Disk))->Reads, 1);
  ExpectExpansion(Two, {Two + kDefaultFile});
  ExpectExpansion(Two + "/\\a.efi", {Two + "/\\a.efi"});
  ExpectExpansion("Pci(9,0)/\\a.efi", {});
  ExpectExpansion("", {});
}

TEST_F(ShortForms, APartitionIsFoundByConnectingEverythingOnceAndThenFromTheCache) {
  const std::string Partition = "Pci(1,0)/HD(1,MBR,7,100,200)";
  AddPartition("Pci(2,0)/HD(2,MBR,7,100,200)");
  const EFI_HANDLE Bystander = AddPartition("Pci(3,0)/HD(1,MBR,8,100,200)");
  FakeDriver& Driver = AddDriver(AddDisk("Pci(1,0)"), [&] { AddPartition(Partition); });

  // The cache starts with a disk from which the partition has moved.
  const std::string Old = "Pci(4,0)/HD(1,MBR,7,100,200)";
  WriteVariable(u"HDDP", kCacheVendor, kVariableNvBs, Path(Old).Bytes());
  ExpectExpansion("HD(1,MBR,7,5,5)/\\a.efi", {Partition + "/\\a.efi"});
  EXPECT_TRUE(Driver.WasAsked(Bystander));
  ExpectCache(Partition + "|" + Old);

  Driver.Asked.clear();
  ExpectExpansion("HD(1,MBR,7,5,5)", {Partition + kDefaultFile});
  EXPECT_FALSE(Driver.WasAsked(Bystander));
  ExpectExpansion("HD(3,MBR,7,5,5)", {});
}

TEST_F(ShortForms, TheCacheKeepsTheTwelveLatestAndADamagedOneIsReplaced) {
  const auto Node = [](int Number) { return "HD(" + std::to_string(Number) + ",MBR,7,1,1)"; };
  const auto Cache = [&](std::vector<int> Numbers) {
    std::string Instances;
    for (const int Number : Numbers)
      Instances += "Pci(1,0)/" + Node(Number) + "|";
    return Instances;
  };
  WriteVariable(u"HDDP", kCacheVendor, kVariableNvBs, FromHex("0101 0200 7FFF0400"));
  ExpectExpansion(Node(1), {});
  EXPECT_EQ(Stored(u"HDDP", kCacheVendor), Bytes());

  for (int Number = 1; Number <= 13; ++Number) {
    AddPartition("Pci(1,0)/" + Node(Number));
    ExpectExpansion(Node(Number), {"Pci(1,0)/" + Node(Number) + kDefaultFile});
  }
  ExpectCache(Cache({13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  ExpectExpansion(Node(5), {"Pci(1,0)/" + Node(5) + kDefaultFile});
  ExpectCache(Cache({5, 13, 12, 11, 10, 9, 8, 7, 6, 4, 3, 2}));
}

TEST_F(ShortForms, AFileNameIsTriedOnRemovableMediaFirst) {
  WithFileSystem(AddDevice("Pci(1,0)"));
  WithFileSystem(AddDisk("Pci(2,0)"));
  WithFileSystem(AddDisk("Pci(3,0)", true));
  ExpectExpansion("\\a.efi", {"Pci(3,0)/\\a.efi", "Pci(2,0)/\\a.efi", "Pci(1,0)/\\a.efi"});
}

TEST_F(ShortForms, UsbDevicesAreFoundByClassOrSerialNumberOnceTheirControllersAreConnected) {
  const std::string Stick = "Pci(1,0)/USB(1,0)", Hub = "Pci(2,0)/USB(2,0)";
  auto& HubUsb = Keep<FakeUsb>(u"", u"", u"");
  HubUsb.DeviceClass = 9;
  WithFileSystem(Install<EFI_USB_IO_PROTOCOL>(&HubUsb, AddDevice(Hub)));
  const EFI_HANDLE Bridge = AddPciFunction("Pci(3,0)", 0x06);
  FakeDriver& Driver = AddDriver(AddPciFunction("Pci(1,0)", 0x0C), [&] {
    WithFileSystem(Install<EFI_USB_IO_PROTOCOL>(&Keep<FakeUsb>(u"", u"", u"AB1234"), AddDevice(Stick)));
  });

  const std::string Any = "UsbClass(0xFFFF,0xFFFF,0xFF,0xFF,0xFF)";
  const std::pair<std::string, Strings> Cases[] = {
      {"UsbClass(0xFFFF,0xFFFF,8,0xFF,0xFF)", {Stick + kDefaultFile}},
      {"UsbClass(0x1234,0x5678,8,6,0x50)/\\a.efi", {Stick + "/\\a.efi"}},
      {"UsbClass(0x1234,0x5678,9,0,0)", {Hub + kDefaultFile}},
      {"UsbClass(0x1234,0x1111,8,6,0x50)", {}},
      {"UsbClass(0x1234,0x5678,8,6,0x51)", {}},
      {Any, {Hub + kDefaultFile, Stick + kDefaultFile}},
      {"Pci(1,0)/" + Any, {Stick + kDefaultFile}},
      {"UsbWwid(0x1234,0x5678,2,\"1234\")", {Stick + kDefaultFile}},
      {"UsbWwid(0x1234,0x5678,2,\"AB12\")", {}},
      {"UsbWwid(0x1234,0x5678,2,\"XAB1234\")", {}},
      {"UsbWwid(0x1234,0x5678,1,\"1234\")", {}},
      {"Msg(16,00)", {}},  // a WWID node that is cut short
  };
  for (const auto& [Form, Expected] : Cases)
    ExpectExpansion(Form, Expected);
  EXPECT_FALSE(Driver.WasAsked(Bridge));

  // A keyboard that is named by its class stays a console for as long as some host controller connects.
  Store(u"ConIn", Path("UsbClass(0xFFFF,0xFFFF,3,1,1)").Bytes());
  EXPECT_SUCCESS(ConnectConsoleInstances(u"ConIn"));
  Driver.Wanted = nullptr;
  EXPECT_EQ(ConnectConsoleInstances(u"ConIn"), EFI_NOT_FOUND);
  EXPECT_EQ(Stored(u"ConIn"), Bytes());
}

TEST_F(ShortForms, AFirmwareFileIsLookedForInTheVolumeThatIsThereNow) {
  Firmware();
  const std::string Volume = "Fv(0EDB13BF-4173-48A8-A1F4-5DDE7CDDAFA1)";
  const std::string File = "/FvFile(7C04A583-9E3E-4F1C-AD65-E05268D0B4D1)";
  ExpectExpansion(Volume + File, {Volume + File});
  ExpectExpansion("MemoryMapped(0xB,0x1000,0x1FFF)" + File, {Volume + File});
  ExpectExpansion("MemoryMapped(0xB,0x1000,0x1FFF)" + File + File, {});
}

TEST_F(ShortForms, ANetworkBootDeviceIsRecognisedWhateverItsAddressesAre) {
  const std::string Port = "Pci(1,0)/MAC(525400123456,1)", Pxe = Port + "/IPv4(0.0.0.0)", Http = Pxe + "/Uri()";
  FakeLoader& PxeLoader = AddLoader(Pxe);
  FakeLoader& HttpLoader = AddLoader(Http);
  const std::string Configured = Port + "/IPv4(10.0.0.1)/Dns(10.0.0.2)/Uri(http://a/b)";
  ExpectExpansion(Pxe, {Pxe});
  ExpectExpansion(Configured, {Http});
  EXPECT_EQ(PxeLoader.Requests, Strings{""});
  EXPECT_EQ(HttpLoader.Requests, Strings{Canonical(Configured)});
  ExpectExpansion(Port + "/IPv6(::1)", {});
  ExpectExpansion("Pci(1,0)/MAC(525400123457,1)/IPv4(0.0.0.0)", {});
  ExpectExpansion("Uri(http://a/b)", {Pxe, Http});
}

TEST_F(ShortForms, InstancesMatchWholeButAreStrippedByTheirBeginning) {
  const DevicePathView Several = Path("Pci(1,0)|Pci(2,0)/Ctrl(1)|Pci(3,0)");
  EXPECT_TRUE(PathInstanceMatches(Several, Path("Pci(3,0)")));
  EXPECT_FALSE(PathInstanceMatches(Several, Path("Pci(2,0)")));
  EXPECT_EQ(TextOf(*StripMatchingInstances(Several, Path("Pci(2,0)"))), Canonical("Pci(1,0)|Pci(3,0)"));
  EXPECT_EQ(TextOf(*StripMatchingInstances(Several, Path("Pci(3,0)/Ctrl(1)"))), Canonical("Pci(1,0)|Pci(2,0)/Ctrl(1)"));
}

}  // namespace
