// The names that devices get when the Shell starts.
#include "lib/base/Protocol.h"
#include "tests/support/shell/ShellTest.h"
#include "uefi/protocol/UsbIo.h"

namespace {

// Its first eight bytes run through the hex digits 0 to F in order, which the names below spell as
// a to p; the eight zero bytes become sixteen a's.
constexpr EFI_GUID kVendor = "01234567-89AB-CDEF-0000-000000000000"_guid;
// One interface serves every device here: its presence is enough to earn an FS name, though its
// volume cannot be opened.
constexpr EFI_SIMPLE_FILE_SYSTEM_PROTOCOL kFileSystem{.Revision = 0, .OpenVolume = kUnsupported};

// A USB interface of the mass storage class, 8, with a chosen subclass. The other entries of the
// protocol stay null, so describing the interface is all that may be asked of it.
struct UsbDisk : EFI_USB_IO_PROTOCOL {
  explicit UsbDisk(UINT8 SubClass) : EFI_USB_IO_PROTOCOL{}, SubClass(SubClass) {
    UsbGetInterfaceDescriptor = Method<&UsbDisk::Describe>;
  }
  EFI_STATUS Describe(EFI_USB_INTERFACE_DESCRIPTOR* Interface) const {
    Interface->InterfaceClass = 8;
    Interface->InterfaceSubClass = SubClass;
    return EFI_SUCCESS;
  }
  UINT8 SubClass;
};

class Mappings : public ShellTest {
 protected:
  template <class Protocol>
  void Add(const HardwarePath& Path, const Protocol& Interface) {
    // A null handle makes the firmware create a new one, so each call adds a separate device.
    EFI_HANDLE Handle = nullptr;
    // The firmware stores the pointers and copies nothing. Keep holds the path for that reason,
    // and Interface has to outlive the handle too: callers pass a constant or something they keep.
    EXPECT_SUCCESS(Keep<HardwarePath>(Path).Install<Protocol>(*gBS, Handle, &Interface));
  }

  std::string NamesOf(const HardwarePath& Path) {
    // GetMapFromDevicePath moves the pointer it is given past the part that it matched, so it gets
    // a local one.
    const auto* Rest = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Path.Bytes().data());
    const CHAR16* const Names = ShellProtocol().GetMapFromDevicePath(&Rest);
    return Names != nullptr ? ToUtf8(Names) : "";
  }

  static HARDDRIVE_DEVICE_PATH Partition(UINT32 Number) { return {.PartitionNumber = Number}; }

  // It sorts before the machine's own devices.
  const HardwarePath Bus{0, 0};
};

TEST_F(Mappings, EveryKindOfNodeAddsItsPieceToTheConsistentName) {
  const auto A = [](size_t Count) { return std::string(Count, 'a'); };
  const auto Usb = [&](UINT8 Port) { return Bus / USB_DEVICE_PATH{.ParentPortNumber = Port, .InterfaceNumber = 1}; };
  const EFI_MAC_ADDRESS Mac{{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}};
  // After the prefix and its number, the pieces take turns between letters and decimal digits.
  // ATAPI 0, partition 4 and boot entry 3 give a, 4, d. Plain numbers are spelled in base 25, a to
  // y: 24 is y, 25 is ba, and 650 = 625 + 25 is bba. Addresses and GUIDs go by hex digit instead,
  // a to p. ATAPI counts primary/secondary twice, so 1 and 1 make 3, a d.
  const std::pair<HardwarePath, std::string> Cases[] = {
      {Bus / ACPI_HID_DEVICE_PATH{.HID = EISA_PNP_ID(0x0604), .UID = 1} / Partition(1), "FP0b1:"},
      {Bus / ATAPI_DEVICE_PATH{.PrimarySecondary = 1, .SlaveMaster = 1} / Partition(2), "HD0d2:"},
      {Bus / ATAPI_DEVICE_PATH{} / Partition(4) / CDROM_DEVICE_PATH{.BootEntry = 3}, "CD0a4d:"},
      {Bus / SCSI_DEVICE_PATH{.Pun = 25, .Lun = 7}, "F0ba7:"},
      {Bus / FIBRECHANNEL_DEVICE_PATH{.WWN = 650, .Lun = 1ULL << 40}, "F0bba1099511627776:"},
      {Bus / F1394_DEVICE_PATH{.Guid = 0x1AF}, "F0bkp:"},
      {Bus / DEVICE_LOGICAL_UNIT_DEVICE_PATH{.Lun = 5} / F1394_DEVICE_PATH{.Guid = 0x1A0F}, "F0f1610015:"},
      {Bus / I2O_DEVICE_PATH{.Tid = 24}, "F0y:"},
      {Bus / MAC_ADDR_DEVICE_PATH{.MacAddress = Mac, .IfType = 1}, "F0abcdefghijkl:"},
      {Bus / MAC_ADDR_DEVICE_PATH{.MacAddress = Mac, .IfType = 6}, "F0abcdefghijkl" + A(52) + ":"},
      {Bus / IPv4_DEVICE_PATH{.LocalIpAddress = {{10, 0, 2, 15}},
                              .RemoteIpAddress = {{1, 2, 3, 4}},
                              .LocalPort = 3260,
                              .RemotePort = 80},
       "F0akaaacap3260abacadae80:"},
      {Bus / IPv6_DEVICE_PATH{.RemoteIpAddress = {{0xFF}}, .LocalPort = 1, .RemotePort = 2},
       "F0" + A(32) + "1pp" + A(30) + "2:"},
      {Bus / INFINIBAND_DEVICE_PATH{.PortGid = {0x10}, .ServiceId = 7, .TargetPortId = 26, .DeviceId = 9},
       "F0b" + A(31) + "7bb9:"},
      {Bus / UART_DEVICE_PATH{.BaudRate = 115200, .DataBits = 8, .Parity = 1, .StopBits = 1}, "F0hjia8b1:"},
      {Bus / MSG_VENDOR_DEVICE_PATH{.Guid = kVendor}, "F0abcdefghijklmnop" + A(16) + ":"},
      {Bus / MEDIA_VENDOR_DEVICE_PATH{.Guid = kVendor} / Partition(1), "HD0abcdefghijklmnop" + A(16) + "1:"},
      {Bus / SAS_DEVICE_PATH{.SasAddress = 5, .Lun = 1, .DeviceTopology = 2, .RelativeTargetPort = 3},
       "F0neihnnleaailbbnjkpnmaabaidppmken5b2d:"},
      {Bus / SATA_DEVICE_PATH{.HBAPortNumber = 1, .PortMultiplierPortNumber = 0xFFFF} / Partition(1), "HD0b65535a1:"},
      {Bus / ISCSI_DEVICE_PATH{.Lun = 3} / Partition(1), "HD0b:"},
      {Usb(2) / Partition(1), "CD0c1b:"},
      {Usb(3) / Partition(1), "HD0d1b:"},
      {Usb(4) / Partition(1), "FP0e1b:"},
      {Usb(5) / Partition(1), "FP0f1b:"},
      {Usb(6) / SCSI_DEVICE_PATH{}, "HD0g1a0:"},
      {Usb(7) / Partition(1), ""},  // Without USB I/O a device keeps its default name only.
  };
  // The number is both the port and the subclass, so Usb(2) is the device with subclass 2, and so
  // on up to 6. Port 7 is left out on purpose.
  for (UINT8 SubClass = 2; SubClass <= 6; ++SubClass)
    Add<EFI_USB_IO_PROTOCOL>(Usb(SubClass), Keep<UsbDisk>(SubClass));
  // Names are given when the Shell starts, so all devices go in before NamesOf first asks the
  // shell protocol.
  for (const auto& [Path, Name] : Cases)
    Add(Path, kFileSystem);

  for (const auto& [Path, Name] : Cases) {
    const std::string Names = NamesOf(Path);
    EXPECT_TRUE(Names.starts_with("FS")) << Names;
    // A list such as "FS0:;HD0a1:" is cut at its first semicolon to leave the consistent name;
    // with no semicolon there is only the default one.
    EXPECT_EQ(Names.contains(';') ? Names.substr(Names.find(';') + 1) : "", Name);
  }
}

TEST_F(Mappings, NamesFollowThePathsAndNotTheOrderOfDiscovery) {
  const HardwarePath First = Bus / ATAPI_DEVICE_PATH{} / Partition(1);
  const HardwarePath Second = Bus / ATAPI_DEVICE_PATH{} / Partition(2);
  const HardwarePath Third = HardwarePath(0, 1) / ATAPI_DEVICE_PATH{} / Partition(1);
  // Added in reverse: if discovery set the order, Third would become FS0.
  for (const HardwarePath& Path : {Third, Second, First})
    Add(Path, kFileSystem);
  EXPECT_EQ(NamesOf(First), "FS0:;HD0a1:");
  EXPECT_EQ(NamesOf(Second), "FS1:;HD0a2:");
  EXPECT_EQ(NamesOf(Third), "FS2:;HD1a1:");
  EXPECT_NE(ShellProtocol().GetDevicePathFromMap(u"BLK1:"), nullptr);
  // Each file system gives its tools directory, its boot directory and its root, and all three
  // come before those of the next. Only the beginning is compared, as the machine's own devices
  // follow.
  EXPECT_TRUE(ShellVariable("path").value().starts_with(
      "FS0:\\efi\\tools\\;FS0:\\efi\\boot\\;FS0:\\;FS1:\\efi\\tools\\;FS1:\\efi\\boot\\;FS1:\\;"));
}

TEST_F(Mappings, ANestedShellCanLeaveTheDirectoryThatItInherits) {
  MakeDirectory("a/b");
  CopyImage("Shell", "inner.efi");
  ASSERT_SUCCESS(ShellProtocol().SetCurDir(u"fs0:", u"a"));
  // The inner Shell stays at its prompt, so the lines that follow run while it is alive, until the
  // exit at the end.
  Shell("\\inner.efi -nostartup -nomap");
  // It starts out in the directory that was current outside, and must then be able to move on from
  // there.
  EXPECT_EQ(ToUtf8(ShellProtocol().GetCurDir(u"fs0:")), "FS0:\\a");
  ASSERT_SUCCESS(ShellProtocol().SetCurDir(u"fs0:", u"a\\b"));
  EXPECT_EQ(ShellVariable("cwd"), "FS0:\\a\\b");
  Shell("exit");
}

}  // namespace
