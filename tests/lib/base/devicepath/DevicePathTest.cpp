// Device paths and their text. The bytes are written out by hand from the node layouts of UEFI 10.3.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "lib/base/DevicePathText.h"
#include "tests/support/Hex.h"
#include "tests/support/MachineTest.h"

namespace {

using DevicePaths = MachineTest;

// Hexadecimal digits, with blanks between fields. "00*8" is eight such bytes.
std::vector<UINT8> Bytes(std::string_view Hex) {
  std::vector<UINT8> Result;
  // The last field ends the stream, which ends the loop. An empty string still gives one turn with
  // an empty field, which adds nothing.
  for (std::istringstream Fields{std::string(Hex)}; !Fields.eof();) {
    std::string Field;
    Fields >> Field;
    // Without a star, find returns npos, which is cut to the length of the field, so that all of
    // it is digits. In "00*26" Star is 2 and the count is 26.
    const size_t Star = std::min(Field.find('*'), Field.size());
    for (int Count = Star < Field.size() ? std::stoi(Field.substr(Star + 1)) : 1; Count > 0; --Count)
      for (size_t Index = 0; Index < Star; Index += 2)
        Result.push_back(std::stoi(Field.substr(Index, 2), nullptr, 16));
  }
  return Result;
}

Result<DevicePath> Parse(std::string_view Typed) {
  // Each char is widened by itself, which is right for ASCII, and the texts here are nothing else.
  return PlatDevicePathFromText(std::u16string(Typed.begin(), Typed.end()));
}

// Shortcuts are on unless a test passes its own style. They decide between names such as
// VenVt100() and the general form with the GUID.
std::string Show(DevicePathView Path, DevicePathStyle Style = {.AllowShortcuts = true}) {
  const Text Shown = PlatDevicePathToText(Path, Style);
  return {Shown.begin(), Shown.end()};
}

// A node is its type and subtype, a 16-bit length that counts these four bytes, low byte first,
// and then its fields. "0101 0600 02 1F" is type 1, subtype 1, six bytes long, with function 2
// ahead of device 0x1F, while the text Pci(0x1F,0x2) has the device first.
TEST_F(DevicePaths, NodesAndTheirTextStandForEachOther) {
  const struct {
    const char* Text;
    const char* Node;
  } Cases[] = {
      {"Pci(0x1F,0x2)", "0101 0600 02 1F"},
      {"MemoryMapped(0xB,0x100000000,0x1FFFFFFFF)", "0103 1800 0B000000 0000000001000000 FFFFFFFF01000000"},
      {"VenHw(01020304-0506-0708-090A-0B0C0D0E0F10)", "0104 1400 04030201 0605 0807 090A0B0C0D0E0F10"},
      {"VenHw(01020304-0506-0708-090A-0B0C0D0E0F10,00FF)", "0104 1600 04030201 0605 0807 090A0B0C0D0E0F10 00FF"},
      {"PciRoot(0x1)", "0201 0C00 D041030A 01000000"},
      {"Serial(0x0)", "0201 0C00 D0410105 00000000"},
      {"Acpi(PNP0C0F,0x3)", "0201 0C00 D0410F0C 03000000"},
      {"Acpi(0x00000001,0x0)", "0201 0C00 01000000 00000000"},
      {"AcpiEx(PNP0A08,PNP0A03,0x7,h,cc,uuu)", "0202 1900 D041080A 07000000 D041030A 6800 75757500 636300"},
      {"AcpiAdr(0x1,0x80010100)", "0203 0C00 01000000 00010180"},
      {"Ata(Secondary,Master,0x3)", "0301 0800 01 00 0300"},
      {"Scsi(0x1,0x102)", "0302 0800 0100 0201"},
      {"FibreEx(0x0102030405060708,0x0000000000000001)", "0315 1800 00*4 0102030405060708 00*7 01"},
      {"USB(0x3,0x1)", "0305 0600 03 01"},
      {"UsbMassStorage(0x1234,0xFFFF,0x6,0x50)", "030F 0B00 3412 FFFF 08 06 50"},
      {"UsbIrdaBridge(0x1,0x2,0x3)", "030F 0B00 0100 0200 FE 02 03"},
      {"UsbClass(0x1,0x2,0xFE,0x9,0x3)", "030F 0B00 0100 0200 FE 09 03"},
      {"UsbWwid(0x1,0x2,0x3,\"A,\")", "0310 0E00 0300 0100 0200 4100 2C00"},
      {"Sata(0x2,0xFFFF,0x0)", "0312 0A00 0200 FFFF 0000"},
      {"MAC(525400123456,0x1)", "030B 2500 525400123456 00*26 01"},
      {"Vlan(4094)", "0314 0600 FE0F"},
      {"IPv4(10.0.2.2,TCP,Static,10.0.2.15,10.0.2.1,255.255.255.0)",
       "030C 1B00 0A00020F 0A000202 0000 0000 0600 01 0A000201 FFFFFF00"},
      {"IPv6(FE80:0000:0000:0000:0000:0000:0000:0001,UDP,StatefulAutoConfigure,0000:0000:0000:0000:0000:0000:0000:0002,0x40,0000:0000:0000:0000:0000:0000:0000:0003)",
       "030D 3C00 00*15 02 FE80 00*13 01 0000 0000 1100 02 40 00*15 03"},
      {"Uart(115200,8,N,1.5)", "030E 1300 00*4 00C2010000000000 08 01 02"},
      {"Uart(DEFAULT,DEFAULT,D,D)", "030E 1300 00*15"},
      {"VenVt100()", "030A 1400 6560A6DF 19B4 D311 9A2D0090273FC14D"},
      {"UartFlowCtrl(Hardware)", "030A 1800 9D9A4937 2F54 894C A02635DA142094E4 01000000"},
      {"SAS(0x1,0x2,0x3,SATA,External,Direct,5,0x0)",
       "030A 2C00 B4DD87D4 8B00 D911 AFDC001083FFCA4D 00*4 01 00*7 02 00*7 3204 0300"},
      {"SasEx(0x0000000000000001,0x0000000000000002,0x3,SAS,Internal,Expanded,0)",
       "0316 1800 00*7 01 00*7 02 4100 0300"},
      {"SasEx(0x0000000000000001,0x0000000000000002,0x3,NoTopology,0,0,0)", "0316 1800 00*7 01 00*7 02 0000 0300"},
      {"iSCSI(iqn,0x1,0x0001000000000000,CRC32C,None,CHAP_UNI,TCP)", "0313 1600 0000 0210 0001 00*6 0100 69716E00"},
      {"NVMe(0x1,01-02-03-04-05-06-07-08)", "0317 1000 01000000 0807060504030201"},
      {"Uri(a://b,c)", "0318 0B00 613A2F2F622C63"},
      {"Dns(8.8.4.4,1.1.1.1)", "031F 2500 00 08080404 00*12 01010101 00*12"},
      {"HD(1,MBR,0x0000BEEF,0x3F,0x1000)", "0401 2A00 01000000 3F 00*7 0010 00*6 EFBE 00*14 01 01"},
      {"HD(12,GPT,01020304-0506-0708-090A-0B0C0D0E0F10,0x800,0x1)",
       "0401 2A00 0C000000 0008 00*6 01 00*7 04030201 0605 0807 090A0B0C0D0E0F10 02 02"},
      {"HD(1,0,0,0x1,0x2)", "0401 2A00 01000000 01 00*7 02 00*7 00*18"},
      {"CDROM(0x1,0x2,0x3)", "0402 1800 01000000 02 00*7 03 00*7"},
      {"VirtualDisk(0x1,0x2,3)", "0409 2600 01 00*7 02 00*7 5A53AB77 FC45 4B62 5560F7B281D1F96E 0300"},
      {"BBS(HD,A,0x1)", "0501 0A00 0200 0100 4100"},
      {"\\a(1)", "0404 1000 5C00 6100 2800 3100 2900 0000"},
      {"Msg(200,AB)", "03C8 0500 AB"},
      {"Path(9,0)", "0900 0400"},
      {"HardwarePath(1,07)", "0101 0500 07"},  // Too short to be a PCI node.
  };
  for (const auto& [Text, Node] : Cases) {
    // The nodes are written without the end node that a whole path needs, so it is added here:
    // type 7F, subtype FF, length 4.
    const auto Expected = Bytes(std::string(Node) + " 7FFF0400");
    // The view refers to the bytes in Expected, which has to outlive it.
    const auto View = DevicePathView::FromBytes(Expected);
    const auto Parsed = Parse(Text);
    ASSERT_TRUE(View && Parsed) << Text;
    // Each direction is held against the table and not against the other, so a mistake made alike
    // in both still shows.
    EXPECT_EQ(Show(*View), Text);
    EXPECT_EQ(ToVector(Parsed->Bytes()), Expected) << Text;
  }
}

TEST_F(DevicePaths, StylesAndLooserSpellings) {
  // What is typed may have slashes at both ends, blanks, decimal numbers, small letters and
  // arguments left out; what is shown has one spelling. A comma between nodes starts another
  // instance. DisplayOnly gives a shorter text that leaves out fields, so it can't be turned back
  // into the same path.
  const struct {
    const char* Typed;
    DevicePathStyle Style;
    const char* Shown;
  } Cases[] = {
      {"/PciRoot(0)/Pci(31, 2)/", {}, "PciRoot(0x0)/Pci(0x1F,0x2)"},
      {"Acpi(pnp0a03),SD(1)/\\odd", {}, "PciRoot(0x0),SD(0x1)/\\odd"},
      {"VenPcAnsi()", {}, "VenMsg(E0C14753-F9BE-11D2-9A0C-0090273FC14D)"},
      {"AcpiExp(PNP0A03,0,u)", {}, "AcpiEx(PNP0A03,0,0x0,,,u)"},
      {"IPv4(1.2.3.4)", {}, "IPv4(1.2.3.4,UDP,DHCP,0.0.0.0,0.0.0.0,0.0.0.0)"},
      {"IPv4(1.2.3.4,TCP)/Ata(Primary,Slave,1)/HD(1,MBR,2,3,4)",
       {.DisplayOnly = true},
       "IPv4(1.2.3.4)/Ata(0x1)/HD(1,MBR,0x00000002)"},
  };
  for (const auto& [Typed, Style, Shown] : Cases)
    EXPECT_EQ(Show(Parse(Typed).value(), Style), Shown);

  // A shorter form of the IPv4 node, 0x13 or 19 bytes, which ends before the gateway and the mask,
  // so the text leaves those two out. The local address comes first in the bytes but last in the
  // text.
  const auto OlderIpv4 = Bytes("030C 1300 01020304 05060708 00*4 0600 00 7FFF0400");
  EXPECT_EQ(Show(DevicePathView::FromBytes(OlderIpv4).value()), "IPv4(5.6.7.8,TCP,DHCP,1.2.3.4)");
}

TEST_F(DevicePaths, MalformedTextIsRefused) {
  // Among these are values too large for their field, such as device 256, digits that don't fill
  // whole bytes, and an end node typed as Path(127,255). The two long ones are just past the
  // 16-bit node length: 65532 characters and a 4-byte header make 65536, and so do 32765
  // characters with their terminator, at two bytes each, and the header.
  for (const std::string& Typed : std::vector<std::string>{
           "", "Pci(1,2", "Pci(1,2)x", "Pci(256,0)", "Pci(1,2,3)", "Pci(1x,2)", "Fv(1234)", "MAC(123,1)",
           "Uart(1,8,Q,1)", "IPv4(1.2.3.256)", "Bluetooth(01020304050607)", "HD(1,GPT,5,0,0)", "Path(127,255)",
           "Acpi(P1,0)", "Uri(" + std::string(65532, 'a') + ")", std::string(32765, 'a')})
    EXPECT_FALSE(Parse(Typed)) << Typed.substr(0, 40);
}

TEST_F(DevicePaths, OutsideBytesMustEndInAnEndNode) {
  // In turn: no bytes, an end node cut short, no end node, a length of 0, on which a walk would
  // never move on, a length below the header's 4, a length of 11 where 10 bytes are left, an end
  // of instance with no end of path, and an end node that is not 4 bytes long.
  for (const char* Bad : {"", "7FFF04", "0101 0600 0000", "0101 0000 7FFF0400", "0101 0300 7FFF0400",
                          "0101 0B00 0000 7FFF0400", "7F010400", "7FFF0500 00"})
    EXPECT_FALSE(DevicePathView::FromBytes(Bytes(Bad))) << Bad;

  // Nodes of 5, 7 and 4 bytes, which make the 16 expected below. The two bytes after the end node
  // are not part of the path.
  const auto Stored = Bytes("0401 0500 00 0404 0700 4100 42 7FFF0400 EEEE");
  const DevicePathView Path = DevicePathView::FromBytes(Stored).value();
  EXPECT_EQ(Path.Bytes().size(), 16u);
  EXPECT_TRUE(Path.First().Is<HARDDRIVE_DEVICE_PATH>());
  // The first node has the type of a hard drive node but only 5 of its 42 bytes. Is goes by the
  // type alone, while Find gives a node out only if it is large enough to be read as the
  // structure.
  EXPECT_EQ(Path.Find<HARDDRIVE_DEVICE_PATH>(), nullptr);
  // The name has no terminator and an odd byte at its end: only whole characters within the node
  // count.
  EXPECT_TRUE(Path.Last().FileName() == u"A");
  EXPECT_EQ(Show(Path), "MediaPath(1,00)/A");
}

TEST_F(DevicePaths, JoiningAndSplitting) {
  const DevicePath Root = Parse("PciRoot(0)").value();
  const DevicePath Device = PlatDevicePathAppendNode(Root, PCI_DEVICE_PATH{.Function = 1, .Device = 2}).value();
  const DevicePath File = AppendFileName(Device, u"\\f").value();
  EXPECT_EQ(Show(File), "PciRoot(0x0)/Pci(0x2,0x1)/\\f");
  EXPECT_EQ(Show(File.WithoutFirst()), "Pci(0x2,0x1)/\\f");
  EXPECT_TRUE(File.StartsWith(Device) && !Device.StartsWith(File));
  // The bytes before the last node have no end node. Join adds one, which makes the result equal
  // to Device.
  EXPECT_TRUE(DevicePath::Join({File.BytesBefore(File.Last())}).value() == Device);

  // Starts out empty, so the first append gives Root alone and the second adds File as another
  // instance.
  DevicePath All;
  for (const DevicePath* Instance : {&Root, &File})
    All = PlatDevicePathAppendInstance(All, *Instance).value();
  EXPECT_TRUE(All.IsMultiInstance() && !File.IsMultiInstance());
  DevicePathView Rest = All;
  // Each call returns one instance and moves Rest past it; after the last one Rest is empty. Rest
  // only views All, which has to stay unchanged meanwhile.
  EXPECT_TRUE(PlatDevicePathNextInstance(Rest).value() == Root);
  EXPECT_TRUE(PlatDevicePathNextInstance(Rest).value() == File);
  EXPECT_FALSE(Rest);
}

}  // namespace
