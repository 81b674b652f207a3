// The names of bootable devices, and the options that follow the devices as they come and go.
#include "frontdesk/bootmanager/AutoOptions.h"

#include "frontdesk/bootmanager/Descriptions.h"
#include "tests/frontdesk/bootmanager/BootManagerTest.h"
#include "uefi/protocol/DiskInfo.h"
#include "uefi/protocol/NvmExpressPassThru.h"

namespace {

struct FakeDiskInfo : EFI_DISK_INFO_PROTOCOL {
  FakeDiskInfo(EFI_GUID Bus, std::string Data)
      : EFI_DISK_INFO_PROTOCOL{Bus, Method<&FakeDiskInfo::Answer<96>>, Method<&FakeDiskInfo::Answer<512>>},
        Data(Data) {}

  template <UINT32 Expected>
  EFI_STATUS Answer(void* Into, UINT32* Size) {
    EXPECT_EQ(*Size, Expected);
    return Data.copy(static_cast<char*>(Into), *Size) != 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
  }

  std::string Data;
};

std::string Padded(std::string Field, UINTN Size) { return Field.append(Size - Field.size(), ' '); }

struct AutoOptions : BootManagerTest {
  static std::string Name(EFI_HANDLE Device) { return ToUtf8(DescribeBootDevice(Device).value()); }
  static Strings Listed() {
    Strings Lines;
    const auto Options = CollectLoadOptions();
    for (const LoadOptionRecord& Option : *Options)
      Lines.push_back(std::to_string(Option.OptionNumber) + ' ' + ToUtf8(Option.Description));
    return Lines;
  }
};

TEST_F(AutoOptions, ADeviceIsNamedByWhatItSaysOfItself) {
  const auto Usb = [&](const CHAR16* Manufacturer, const CHAR16* Product, const CHAR16* Serial) {
    return Name(Install<EFI_USB_IO_PROTOCOL>(&Keep<FakeUsb>(Manufacturer, Product, Serial), AddDisk("USB(1,0)")));
  };
  EXPECT_EQ(Usb(u"  Acme  ", u"Flash   Stick", u""), "UEFI Acme Flash Stick ");
  EXPECT_EQ(Usb(u"", u"", u"77"), "UEFI 77");
  EXPECT_EQ(Usb(u"", u"", u""), "UEFI USB Device");

  const auto Disk = [&](EFI_GUID Bus, std::string Data, const char* Form = "Sata(0,0,0)") {
    return Name(Install<EFI_DISK_INFO_PROTOCOL>(&Keep<FakeDiskInfo>(Bus, Data), AddDisk(Form)));
  };
  const std::string Ata = std::string(20, '#') + Padded("NS21", 20) + std::string(14, '#') + Padded("cAem", 40) + "##";
  EXPECT_EQ(Disk(EFI_DISK_INFO_AHCI_INTERFACE_GUID, Ata), "UEFI Acme SN12 ");
  EXPECT_EQ(Disk(EFI_DISK_INFO_IDE_INTERFACE_GUID, Ata), "UEFI Acme SN12 ");
  EXPECT_EQ(Disk(EFI_DISK_INFO_IDE_INTERFACE_GUID, ""), "UEFI Hard Drive");
  EXPECT_EQ(Disk(EFI_DISK_INFO_SCSI_INTERFACE_GUID, "########Vendor78Product890123456##"),
            "UEFI Vendor78 Product890123456");
  EXPECT_EQ(Disk(EFI_DISK_INFO_SD_MMC_INTERFACE_GUID, "", "Pci(1,0)/SD(0)"), "UEFI SD Device");
  EXPECT_EQ(Disk(EFI_DISK_INFO_SD_MMC_INTERFACE_GUID, "", "Pci(1,0)/eMMC(0)/Ctrl(0)"), "UEFI eMMC Device");
  EXPECT_EQ(Disk(EFI_DISK_INFO_SD_MMC_INTERFACE_GUID, "", "USB(1,0)/SD(0)"), "UEFI Misc Device");

  static EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL Nvme{.PassThru = [](auto*, UINT32 Namespace, auto* Packet, EFI_EVENT) {
    EXPECT_EQ(std::tuple(Namespace, Packet->NvmeCmd->Cdw0, Packet->NvmeCmd->Cdw10, Packet->TransferLength,
                         Packet->CommandTimeout),
              std::tuple(0U, 6U, 1U, 4096U, 50'000'000U));
    ("####" + Padded("S9", 20) + Padded("Fast", 40) + "##").copy(static_cast<char*>(Packet->TransferBuffer), 4096);
    return EFI_SUCCESS;
  }};
  Install<EFI_NVM_EXPRESS_PASS_THRU_PROTOCOL>(&Nvme, AddDevice("Pci(7,0)"));
  EXPECT_EQ(Name(AddDisk("Pci(7,0)/NVMe(12,00-00-00-00-00-00-00-00)")), "UEFI Fast S9 12");
}

TEST_F(AutoOptions, OrElseByItsPath) {
  const std::string Mac = "Pci(1,0)/MAC(52540012ABCD,1)";
  const std::pair<std::string, std::string> Loaders[] = {
      {Mac, "PXEv4 (MAC:52540012ABCD)"},
      {Mac + "/IPv6(::)", "PXEv6 (MAC:52540012ABCD)"},
      {Mac + "/IPv4(0.0.0.0)/Uri()", "HTTPv4 (MAC:52540012ABCD)"},
      {Mac + "/Vlan(4094)/Wi-Fi(home)/IPv6(::)/Dns(::1)/Uri()", "HTTPv6 (MAC:52540012ABCD VLAN4094)"},
      {"Pci(2,0)/Recovery", "Recovery"},
  };
  for (const auto& [Form, Expected] : Loaders)
    EXPECT_EQ(Name(AddLoader(Form).Handle), "UEFI " + Expected);

  const std::tuple<std::string, std::string, std::string> Disks[] = {
      {"Acpi(PNP0604,0)", "Floppy", "Floppy"},
      {"Pci(1,0)/Ctrl(0)/Scsi(0,0)", "Hard Drive", "Removable Disk"},
      {"Scsi(0,0)", "SCSI Device", "SCSI Device"},
      {"USB(1,0)/Unit(0)/Unit(1)", "USB Device", "USB Device"},
      {"USB(1,0)/Sata(0,0,0)", "Hard Drive", "DVD/CDROM"},
      {"Ata(Primary,Master,0)", "Hard Drive", "DVD/CDROM"},
      {Mac, "Misc Device", "Misc Device"},
  };
  for (const auto& [Form, Fixed, Removable] : Disks) {
    EXPECT_EQ(Name(AddDisk(Form)), "UEFI " + Fixed) << Form;
    EXPECT_EQ(Name(AddDisk(Form, true)), "UEFI " + Removable) << Form;
  }
  EXPECT_EQ(Name(WithFileSystem(AddDevice("Pci(1,0)"))), "UEFI Non-Block Boot Device");
  EXPECT_EQ(Name(WithFileSystem(AddDevice("Ctrl(0)"))), "UEFI Misc Device");
}

TEST_F(AutoOptions, FollowTheDevicesAndLeaveOtherOptionsAlone) {
  Firmware();
  AddLoader("Fv(0EDB13BF-4173-48A8-A1F4-5DDE7CDDAFA1)/FvFile(462CAA21-7614-4503-836E-8AB6F4662331)");
  AddLoader("MAC(525400123456,1)");
  WithFileSystem(AddDevice("Pci(5,0)"));
  AddDisk("USB(1,0)");
  WithFileSystem(AddDisk("USB(1,0)/HD(1,MBR,7,1,1)", false, true));
  const EFI_HANDLE Last = AddDisk("USB(2,0)");
  AddDisk("USB(3,0)", true);
  const auto Add = [&](const CHAR16* Description, const char* Form, ConstByteSpan Data) {
    auto Option = FillLoadOptionRecord(kUnnumbered, LoadOptionTypeBoot, 1, Description, Path(Form), Data);
    ASSERT_SUCCESS(StoreNewLoadOption(*Option));
  };
  Add(u"Mine", "USB(2,0)", {});
  Add(u"Legacy", "BBS(HD,disk,0)", BytesOf(AUTO_OPTION_DATA_GUID));

  EXPECT_SUCCESS(RefreshAutoBootOptions());
  Strings Expected = {"0 Mine",
                      "1 Legacy",
                      "2 UEFI USB Device",
                      "3 UEFI USB Device 2",
                      "4 UEFI USB Device 3",
                      "5 UEFI Non-Block Boot Device",
                      "6 UEFI PXEv4 (MAC:525400123456)"};
  EXPECT_EQ(Listed(), Expected);
  EXPECT_EQ(TextOf(ReadLoadOption(LoadOptionTypeBoot, 2)->FilePath), Canonical("USB(3,0)"));

  // Nothing is written when nothing has changed, nor when memory runs out on the way.
  FailVariableWrite(1, 1000);
  EXPECT_SUCCESS(RefreshAutoBootOptions());
  FailVariableWrite(0);
  for (UINT64 Nth = 1, Done = false; !Done; ++Nth) {
    FailAllocation(Nth);
    Done = RefreshAutoBootOptions() == EFI_SUCCESS;
    FailAllocation(0);
    ASSERT_EQ(Listed(), Expected) << Nth;
  }

  gBS->UninstallProtocolInterface(Last, &EFI_BLOCK_IO_PROTOCOL::Guid, Find<EFI_BLOCK_IO_PROTOCOL>(Last));
  auto Inactive = ReadLoadOption(LoadOptionTypeBoot, 2);
  Inactive->Attributes = 0;
  WriteLoadOptionVariable(*Inactive);
  EXPECT_SUCCESS(RefreshAutoBootOptions());
  EXPECT_EQ(Listed(), (Strings{Expected[0], Expected[1], Expected[3], Expected[5], Expected[6], Expected[2]}));
  EXPECT_EQ(Stored(u"Boot0004"), Bytes());
}

}  // namespace
