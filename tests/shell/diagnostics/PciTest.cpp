// pci and mm over configuration spaces made here, and pci beside lspci on the same dump.
#include <regex>

#include "lib/base/Machine.h"
#include "lib/base/Strings.h"
#include "lib/base/Text.h"
#include "platform/host/devices/PciDump.h"
#include "tests/support/PciListing.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/shell/CommandTest.h"

namespace {

// Builds PCI configuration spaces byte by byte, attaches them as a dump and checks what the pci
// and mm commands make of them. Registers are set with chained Put calls, Plug turns the functions
// into a listing, and the attached device then serves the commands' reads and writes. Checks for
// an absent root bridge must therefore run before Plug or Install. Two tests go another way: one
// puts a fake root bridge in place to see where port accesses end up, and the last one holds pci's
// output against that of lspci on the same listing.
constexpr UINT8 kMultiFunction = 0x80, kBridgeHeader = 0x01;
constexpr UINT16 kCapabilityList = 1 << 4;

// A PCI Express function of the port type, its capability at 0x40, and extended capabilities from 0x100 on.
PciFunctionSpace PciExpressFunction(std::string Slot, UINT8 PortType, UINT16 Capabilities = 0x0002) {
  // The class and header are those of a bridge for every port type, endpoints included; only the
  // type field in the capability tells them apart.
  PciFunctionSpace Function(std::move(Slot), 0x1B36, 0x000C, 0x060400, kBridgeHeader);
  // Both are needed: the status bit says that a capability list exists, and the byte at 0x34 says
  // where it starts.
  Function.Put<UINT16>(0x06, kCapabilityList).Put<UINT8>(0x34, 0x40);
  // The version sits in bits 3:0 and the port type in bits 7:4, so a root port, type 4, with the
  // default gives 0x0042.
  return Function.Put<UINT8>(0x40, 0x10).Put<UINT16>(0x42, Capabilities | PortType << 4);
}

// ExtendedHeader(0x18, 1, 0xFF8) is 0xFF810018, which a dump shows as 18 00 81 FF. Next is widened
// to an unsigned type first, because 0xFF8 shifted by 20 does not fit in a signed int.
UINT32 ExtendedHeader(UINT16 Id, UINT8 Version, UINT16 Next) { return Id | Version << 16 | UINT32{Next} << 20; }

struct Pci : CommandTest {
  void Plug(const std::vector<PciFunctionSpace>& Functions) { Attach<PciDump>(PciListing(Functions), "test.dump"); }

  // The lines of a command's output that contain Part.
  std::vector<std::string> LinesWith(const std::string& Output, std::string_view Part) {
    std::vector<std::string> Lines;
    // Rest is a view into Output, which is often a temporary, so the lines found are copied into
    // strings of their own.
    for (AsciiView Rest = Output; !Rest.empty();)
      if (const AsciiView Line = TakeUntil(Rest, '\n'); Line.contains(Part))
        Lines.emplace_back(Line);
    return Lines;
  }
};

TEST_F(Pci, ListsThePresentFunctionsOfEveryRootBridge) {
  // The multi-function bit on 00:02.0 is what makes 00:02.3 visible. The last entry is in segment
  // 1 and so belongs to another root bridge.
  Plug({
      {"00:00.0", 0x1B36, 0x0008, 0x060000},
      {"00:00.1", 0x1B36, 0x0009, 0x060000},  // behind a function 0 that says it is alone
      {"00:02.0", 0x8086, 0x1234, 0x020000, kMultiFunction},
      {"00:02.3", 0x8086, 0x5678, 0x0C0330},
      {"00:03.1", 0x8086, 0x9ABC, 0x020000},  // without function 0
      {"00:04.0", 0x1234, 0x0001, 0x01EE00},
      {"0001:05:00.0", 0x1AF4, 0x1050, 0x030000},
  });
  Expect({
      {"pci",
       "   Seg  Bus  Dev  Func\n   ---  ---  ---  ----\n"
       "    00   00   00    00 ==> Bridge Device - Host/PCI bridge\n"
       "             Vendor 1B36 Device 0008 Prog Interface 0\n"
       "    00   00   02    00 ==> Network Controller - Ethernet controller\n"
       "             Vendor 8086 Device 1234 Prog Interface 0\n"
       "    00   00   02    03 ==> Serial Bus Controllers - USB\n"
       "             Vendor 8086 Device 5678 Prog Interface 30\n"
       "    00   00   04    00 ==> Mass Storage Controller - UNDEFINED\n"
       "             Vendor 1234 Device 0001 Prog Interface 0\n"
       "    01   05   00    00 ==> Display Controller - VGA/8514 controller\n"
       "             Vendor 1AF4 Device 1050 Prog Interface 0\n"},
  });
  EXPECT_EQ(LinesWith(Shell("pci 0 2 3 -i"), "Class:"),
            std::vector<std::string>{"Class: Serial Bus Controllers - USB - xHCI"});
  // Without a function number the command shows function 0.
  EXPECT_EQ(LinesWith(Shell("pci 0 4 -i"), "Class:"),
            std::vector<std::string>{"Class: Mass Storage Controller - UNDEFINED - UNDEFINED"});

  // The text belongs to the first function listed, so the key press comes while others are still
  // to be shown.
  Term().Strike(Key::Ctrl('c'), "Vendor 1B36");
  EXPECT_EQ(StatusOfLine("pci"), SHELL_ABORTED);
}

TEST_F(Pci, RefusesWhatItCannotShow) {
  Expect({{"pci", "pci: Protocol - PciRootBridgeIo not found.\n", SHELL_NOT_FOUND}});
  Plug({{"00:00.0", 0x1B36, 0x0008, 0x060000}});
  // Arguments are hexadecimal, and 20, 100 and 8 are each one past the largest device (1F), bus
  // (FF) and function (7). Segment 7 is well formed but has no root bridge, hence the different
  // status.
  Expect({
      {"pci -x", "pci: Unknown flag - '-x'\n", SHELL_INVALID_PARAMETER},
      {"pci 0", "pci: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"pci 0 0 0 0", "pci: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"pci 0 0 -s", "pci: Missing argument for flag - '-s'\n", SHELL_INVALID_PARAMETER},
      {"pci 0 0 -i -ec", "pci: Missing argument for flag - '-ec'\n", SHELL_INVALID_PARAMETER},
      {"pci 0 zz", "pci: Invalid parameter - 'zz'. Must be hexadecimal.\n", SHELL_INVALID_PARAMETER},
      {"pci 0 20", "pci: Invalid argument - '20'\n", SHELL_INVALID_PARAMETER},
      {"pci 100 0", "pci: Invalid argument - '100'\n", SHELL_INVALID_PARAMETER},
      {"pci 0 0 8", "pci: Invalid argument - '8'\n", SHELL_INVALID_PARAMETER},
      {"pci 0 0 -s 7", "pci: Cannot find protocol interface for segment 7, bus 0.\n", SHELL_NOT_FOUND},
  });
}

TEST_F(Pci, ShowsOneFunctionsSpaceAndItsHeader) {
  // The device has no function 0, so a listing would pass it over; named outright, its function 7
  // is still shown.
  PciFunctionSpace Function("00:1f.7", 0x8086, 0x2922, 0x010601, kMultiFunction);
  // Command 0x0106 sets bits 1, 2 and 8: memory access, bus master and SERR#. Status 0x0290 sets
  // bits 4 and 7 and puts 1, medium, in the DEVSEL field at bits 10:9. BIST 0x83 is the capable
  // bit with a return code of 3.
  Function.Put<UINT16>(0x04, 0x0106).Put<UINT16>(0x06, 0x0290).Put<UINT8>(0x0C, 0x10).Put<UINT8>(0x0F, 0x83);
  // The last byte of the standard space shows that the dump reaches all 256 bytes.
  Function.Put<UINT8>(0xFF, 0x5A);
  Plug({Function});

  const std::string Output = Shell("pci 0 1F 7 -i");
  EXPECT_TRUE(
      Output.starts_with("  PCI Segment 00 Bus 00 Device 1F Func 07 [EFI 00001F0700]\n"
                         "  00000000: 86 80 22 29 06 01 90 02-01 01 06 01 10 00 80 83  *..\")............*\n"))
      << Output;
  // The blank line parts the 64-byte header from the device's own registers.
  EXPECT_TRUE(
      Output.contains("  00000030: 00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 00  *................*\n\n"
                      "  00000040: "));
  EXPECT_TRUE(Output.contains("  000000F0: 00 00 00 00 00 00 00 00-00 00 00 00 00 00 00 5A  *...............Z*\n"));
  // Status bit 4 is set above, but the pointer at 0x34 is still 0, so there is no list to walk.
  EXPECT_FALSE(Output.contains("extended")) << "a function without a capability list has no extended space";
  EXPECT_TRUE(
      Output.contains("Vendor ID(0): 8086     Device ID(2): 2922\nCommand(4): 0106\n"
                      "  (00)I/O space access enabled:       0  (01)Memory space access enabled:    1\n"
                      "  (02)Behave as bus master:           1  (03)Monitor special cycle enabled:  0\n"))
      << Output;
  EXPECT_TRUE(
      Output.contains("  (08)SERR# driver enabled:           1  (09)Fast back-to-back transact...:  0\n\n"
                      "Status(6): 0290\n"
                      "  (04)New Capabilities linked list:   1  (05)66MHz Capable:                  0\n"
                      "  (07)Fast Back-to-Back Capable:      1  (08)Master Data Parity Error:       0\n"
                      "  (09)DEVSEL timing:             Medium  (11)Signaled Target Abort:          0\n"))
      << Output;
  EXPECT_TRUE(
      Output.contains("\nRevision ID(8): 01 BIST(0F): Capable,Return: 03\n"
                      "Cache Line Size(C): 10 Latency Timer(D): 00\n"
                      "Header Type(0E):    80, Multi-function, PCI device\n"
                      "Class: Mass Storage Controller - Serial ATA controller - AHCI\n"))
      << Output;
}

TEST_F(Pci, DecodesThePciExpressRegistersThatApplyToThePort) {
  PciFunctionSpace Endpoint = PciExpressFunction("01:00.0", 0);
  // Device Capabilities come to 0x10000106: payload code 6 is undefined and reads Unknown, L0s
  // code 4 and L1 code 0 both mean 1 us, and bit 28 is the function level reset. In Link
  // Capabilities 0xC22, speed code 2 is 5.0 GT/s, bits 9:4 give x2 and bits 11:10 give both power
  // states.
  Endpoint.Put<UINT32>(0x44, 6 | 4 << 6 | 0 << 9 | 1 << 28).Put<UINT32>(0x4C, 0x00000C22);
  PciFunctionSpace Unlimited = PciExpressFunction("01:00.1", 0);
  Unlimited.Put<UINT32>(0x44, 7 << 9);
  PciFunctionSpace RootPort = PciExpressFunction("00:01.0", 4);  // Slot Implemented clear
  // The slot bits are set although the port says it has no slot. The raw register must be shown,
  // but its fields, such as Attention Button in bit 0, must not be decoded.
  RootPort.Put<UINT32>(0x54, 0x7F);
  Plug({Endpoint, Unlimited, RootPort});

  const std::string Output = Shell("pci 1 0 0 -i");
  for (const char* Line : {
           "Cap Register(42):             0002\n  Capability Version(3:0):                  0x0002\n"
           "  Device/PortType(7:4):                     PCI Express Endpoint\n"
           "  Interrupt Message Number(13:9):           0x00000\nDevice Capabilities(44):      10000106\n",
           "  Max_Payload_Size Supported(2:0):          Unknown\n",
           "  Endpoint L0s Acceptable Latency(8:6):     Maximum of 1 us\n",
           "  Endpoint L1 Acceptable Latency(11:9):     Maximum of 1 us\n",
           "  Function Level Reset Capability(28):      1\n",
           "  Maximum Link Speed(3:0):                  5.0 GT/s\n  Maximum Link Width(9:4):                  x2\n"
           "  Active State Power Management Support(11:10): L0s and L1 Supported\n",
       })
    EXPECT_TRUE(Output.contains(Line)) << Line << Output;
  // These fields belong to ports with a slot, to bridges or to root ports, so they would mean
  // nothing on an endpoint.
  for (const char* Absent :
       {"Slot Implemented", "Captured Slot Power", "Link Disable", "Attention Button", "System Error on"})
    EXPECT_FALSE(Output.contains(Absent)) << Absent << Output;
  EXPECT_EQ(LinesWith(Shell("pci 1 0 1 -i"), "L1 Acceptable"),
            std::vector<std::string>{"  Endpoint L1 Acceptable Latency(11:9):     No limit"});

  const std::string Root = Shell("pci 0 1 -i");
  EXPECT_TRUE(
      Root.contains("Slot Capabilities(54):        0000007F\nSlot Control(58):             0000\n"
                    "Slot Status(5A):              0000\nRoot Control(5C):             0000\n"
                    "  System Error on Correctable Error Enable(0): 0\n"))
      << Root;
  EXPECT_FALSE(Root.contains("Attention Button"));
  EXPECT_TRUE(Root.contains("  Link Disable(4):                          0\n"));
}

TEST_F(Pci, WalksTheExtendedCapabilitiesAndStaysInsideTheSpace) {
  PciFunctionSpace Function = PciExpressFunction("00:00.0", 0);
  // The chain runs 0x100, 0x110, 0x120, 0xFF8. The serial number is stored with its low byte
  // first, so the dump shows 77 66 55 where the decoded value ends in 556677.
  Function.Put(0x100, ExtendedHeader(0x03, 1, 0x110)).Put<UINT64>(0x104, 0x0011223344556677);
  Function.Put(0x110, ExtendedHeader(0x2A, 1, 0x120));
  Function.Put(0x120, ExtendedHeader(0x18, 1, 0xFF8)).Put<UINT16>(0x124, 0x1003).Put<UINT16>(0x126, 0x0802);
  // Only 8 bytes are left before 0x1000, so the title is printed and no registers follow.
  Function.Put(0xFF8, ExtendedHeader(0x01, 1, 0));  // its registers would pass the end
  PciFunctionSpace Ended = PciExpressFunction("00:01.0", 0);
  // The header with id 0 still points to a serial number at 0x110, which shows whether the walk
  // stops at the id or follows the link.
  Ended.Put(0x100, ExtendedHeader(0x00, 1, 0x110)).Put(0x110, ExtendedHeader(0x03, 1, 0));
  PciFunctionSpace Circle = PciExpressFunction("00:02.0", 0);
  // Id 05 at 0x50 links to 0x60, and id 01 there links back to 0x50. The PCI Express capability at
  // 0x40 is on neither link, so the walk must notice the circle and give up.
  Circle.Put<UINT8>(0x34, 0x50).Put<UINT16>(0x50, 0x6005).Put<UINT16>(0x60, 0x5001);
  PciFunctionSpace Late = PciExpressFunction("00:03.0", 4);
  // With the capability at 0xF0, Link Capabilities take the last four bytes, 0xFC to 0xFF, and
  // Link Control would start at 0x100.
  Late.Put<UINT8>(0x34, 0xF0).Put<UINT8>(0xF0, 0x10).Put<UINT16>(0xF2, 0x0042);
  PciFunctionSpace Widthless = PciExpressFunction("00:04.0", 0);  // its Link Capabilities would lie past 0xFF
  Widthless.Put<UINT8>(0x34, 0xF8).Put<UINT8>(0xF8, 0x10).Put<UINT16>(0xFA, 0x0002);
  // Link Capabilities would fall on 0x104, where 0x3F0 would read as a width of 63 lanes. The
  // capability here lists its lanes by that width, so a wrong read would print lane lines before
  // the dump.
  Widthless.Put(0x100, ExtendedHeader(0x19, 1, 0)).Put<UINT32>(0x104, 0x3F0);
  Plug({Function, Ended, Circle, Late, Widthless});

  const std::string Output = Shell("pci 0 0 -i");
  EXPECT_TRUE(
      Output.contains("\nDevice Serial Number (100h):\n"
                      "  Device Serial Number:                  0011223344556677\n"
                      "    00000100: 03 00 01 11 77 66 55 44-33 22 11 00              *....wfUD3\"..*\n"
                      "Unknown PCIe extended capability ID (002Ah).  No interpretation available.\n"
                      "\nLatency Tolerance Reporting (120h):\n"
                      "  Max Snoop Latency:                     1003\n"
                      "  Max No-Snoop Latency:                  0802\n"
                      "    00000120: 18 00 81 FF 03 10 02 08-                         *........*\n"
                      "\nAdvanced Error Reporting (FF8h):\n"))
      << Output;
  EXPECT_TRUE(Output.ends_with("(FF8h):\n")) << "nothing is read past 0xFFF";

  const std::string Only = Shell("pci 0 0 -i -ec 18");
  EXPECT_TRUE(Only.contains("Latency Tolerance Reporting"));
  for (const char* Absent : {"Serial Number (", "Unknown PCIe", "Advanced Error"})
    EXPECT_FALSE(Only.contains(Absent)) << Absent;
  const std::string None = Shell("pci 0 0 -i -ec 19");
  // Root Status, at 0x40 + 0x20, is the last register of the standard capability, so nothing was
  // printed after it.
  EXPECT_TRUE(None.ends_with("Root Status(60):              00000000\n"))
      << "an id that the function lacks shows no extended capability" << None;

  EXPECT_FALSE(Shell("pci 0 1 -i").contains("Serial")) << "an id of 0 ends the walk";
  // That this returns at all is the first half of the check.
  const std::string Circled = Shell("pci 0 2 -i");
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
  EXPECT_FALSE(Circled.contains("extended")) << "a capability list in a circle has no PCI Express capability";
  const std::string Cut = Shell("pci 0 3 -i");
  EXPECT_TRUE(Cut.contains("Link Capabilities(FC):")) << Cut;
  EXPECT_FALSE(Cut.contains("Link Control(")) << "a register past the standard space is not read";
  const std::string Unwide = Shell("pci 0 4 -i");
  EXPECT_TRUE(Unwide.contains("  Lane Equalization Control:\n    00000100: 19 00 01 00 F0 03 00 00-"))
      << "a link width is not taken from the extended space" << Unwide;
}

TEST_F(Pci, MmReachesConfigurationSpaceThroughTheRootBridge) {
  PciFunctionSpace Function = PciExpressFunction("02:03.4", 0);
  Function.Put<UINT32>(0x104, 0xCAFEF00D);
  Plug({Function, {"0001:00:00.0", 0x1AF4, 0x1000, 0x020000}});
  // An address is made of segment, bus, device, function and register: 0000 02 03 04 00, with a
  // three-digit register under -pcie. The write of BEEF at 106 replaces the upper half of the
  // value at 104, so CAFEF00D becomes BEEFF00D. Segment 5 has no bridge and the address is
  // refused, while device 20 hexadecimal fails only when it is accessed.
  Expect({
      {"mm 000002030400 -pci -w 4 -n", "PCI  0x0000000002030400 : 0x000C1B36\n"},
      {"mm 0000020304104 -pcie -w 4 -n", "PCIE  0x0000000020304104 : 0xCAFEF00D\n"},
      {"mm 0000020304106 BEEF -pcie -w 2", ""},
      {"mm 0000020304104 -pcie -w 4 -n", "PCIE  0x0000000020304104 : 0xBEEFF00D\n"},
      {"mm 000100000002 -pci -w 2 -n", "PCI  0x0000000100000002 : 0x1000\n"},
      {"mm 000500000000 -pci -n", "mm: Address parameter 0000000500000000 is not a valid PCI/PCIE address.\n",
       SHELL_INVALID_PARAMETER},
      {"mm 000002200000 -pci -n", "mm: Problem accessing the data using Protocol - PciRootBridgeIo\n",
       SHELL_DEVICE_ERROR},
  });
}

// A port goes to the root bridge that decodes it and, where that bridge fails or none decodes it, to the processor.
TEST_F(Pci, MmReachesPortsAndRegistersThroughTheBridgeThatDecodesThem) {
  // Resource descriptors are a stream of bytes, so the end tag must follow the first descriptor
  // without padding.
  struct [[gnu::packed]] PortWindow {
    EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR Ports;
    EFI_ACPI_END_TAG_DESCRIPTOR End;
  };
  auto& Bridge = Keep<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>();
  Bridge.Configuration = [](auto, void** Resources) {
    // Static, because the caller keeps the pointer after this function returns. Len leaves out the
    // tag byte and the two bytes of the length itself, hence the 3.
    static PortWindow Window{{.Desc = ACPI_ADDRESS_SPACE_DESCRIPTOR,
                              .Len = sizeof(EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR) - 3,
                              .ResType = ACPI_ADDRESS_SPACE_TYPE_IO,
                              .AddrRangeMin = 0x100,
                              .AddrRangeMax = 0x1FF,
                              .AddrLen = 0x100},
                             {ACPI_END_TAG_DESCRIPTOR, 0}};
    *Resources = &Window;
    return EFI_SUCCESS;
  };
  Bridge.Io.Read = [](auto, auto Width, UINT64 Port, UINTN Count, void* Bytes) {
    constexpr UINT16 kFromTheBridge = 0xB1B1;
    // Port 0x102 lies in the bridge's window but fails here, which gives the case of a bridge that
    // decodes a port and cannot read it.
    if (Width != EfiPciWidthUint16 || Port != 0x100 || Count != 1)
      return EFI_DEVICE_ERROR;
    PlatMemCopy(Bytes, &kFromTheBridge, sizeof kFromTheBridge);
    return EFI_SUCCESS;
  };
  Install<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>(&Bridge);
  // Stands for the processor's side. A port's value carries its own number, 0x102 giving 0xC102,
  // so the output tells who answered and for which port.
  Host().OnMmioRead = [](EFI_PHYSICAL_ADDRESS Address, UINTN) -> std::optional<UINT64> {
    if (Address >= kIoPortWindow && Address < kIoPortWindow + kIoPortCount)
      return 0xC000 | (Address - kIoPortWindow);
    return Address == 0x5000 ? std::optional<UINT64>(0x12345678) : std::nullopt;
  };
  Expect({
      {"mm 100 -io -w 2 -n", "IO  0x0000000000000100 : 0xB1B1\n"},
      {"mm 102 -io -w 2 -n", "IO  0x0000000000000102 : 0xC102\n"},
      {"mm 300 -io -w 2 -n", "IO  0x0000000000000300 : 0xC300\n"},
      {"mm 5000 -mmio -w 4 -n", "MMIO  0x0000000000005000 : 0x12345678\n"},
  });
}

TEST_F(Pci, MmChecksItsArguments) {
  // Port FFFF with a width of 2 is both odd and past the end, and the range is what gets reported.
  // The value 100 is refused because it does not fit the default width of one byte. A flag without
  // its argument is reported ahead of the clash between -io and -pci.
  Expect({
      {"mm", "mm: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"mm 1 2 3", "mm: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"mm 1 -io -pci", "mm: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"mm 1 -w", "mm: Missing argument for flag - '-w'\n", SHELL_INVALID_PARAMETER},
      {"mm 1 -io -pci -w", "mm: Missing argument for flag - '-w'\n", SHELL_INVALID_PARAMETER},
      {"mm 1000 -w 3", "mm: Bad value - '3' for flag - '-w'\n", SHELL_INVALID_PARAMETER},
      {"mm 1001 -w 2", "mm: Address parameter 0000000000001001 is not aligned.\n", SHELL_INVALID_PARAMETER},
      {"mm FFFF -io -w 2", "mm: IO address out of range 0 - 0xFFFF\n", SHELL_INVALID_PARAMETER},
      {"mm zz", "mm: Invalid argument - 'zz'\n", SHELL_INVALID_PARAMETER},
      {"mm 1000 100", "mm: Invalid argument - '100'\n", SHELL_INVALID_PARAMETER},
      {"mm 0 -pci -n", "mm: Protocol - PciRootBridgeIo not found.\n", SHELL_NOT_FOUND},
  });
}

TEST_F(Pci, MmWalksMemoryAtThePromptAndOnlyReadsInAScript) {
  void* Pool = nullptr;
  ASSERT_EQ(gBS->AllocatePool(EfiBootServicesData, 16, &Pool), EFI_SUCCESS);
  auto* const Bytes = static_cast<UINT8*>(Pool);
  std::memcpy(Bytes, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  const UINTN At = reinterpret_cast<UINTN>(Pool);
  const auto Place = [&](UINTN Offset) { return std::string(Format("MEM  0x%016lx : ", At + Offset).CStr()); };

  // The second argument is what is typed. 12 is written and the walk moves on, an empty line moves
  // on without writing, zz is refused and the same address is offered again, and q leaves.
  EXPECT_EQ(Shell(Format("mm %lx", At).CStr(), "12\n\nzz\nq\n"),
            Place(0) + "0x01 > 12\n\n" + Place(1) + "0x02 > \n\n" + Place(2) + "0x03 > zz\n" +
                "mm: Input had incorrect format\n" + Place(2) + "0x03 > q\n\n");
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
  EXPECT_EQ(Bytes[0], 0x12);
  EXPECT_EQ(Bytes[1], 0x02);

  // In a script there is no prompt and no address, just the value; bytes 05 06 07 08 read as one
  // little-endian number.
  EXPECT_EQ(Script(Format("mm %lx -w 4", At + 4).CStr()), "0x08070605\n");
  Expect({{Format("mm %lx A5A5 -w 2", At + 6).CStr(), ""}});
  EXPECT_EQ(Bytes[6], 0xA5);
  EXPECT_EQ(Bytes[7], 0xA5);
  gBS->FreePool(Pool);
}

// lspci reads the same dump; both must find the same functions and the same values in them.
TEST_F(Pci, AgreesWithLspciOnADump) {
  PciFunctionSpace Port = PciExpressFunction("00:01.0", 4, 0x0102);
  // The values decode to a payload of 256 bytes; port 3, 8 GT/s, x2 and both power states; and a
  // link now running at 5 GT/s and x1. Capabilities 0x0102 above also set bit 8, Slot Implemented.
  Port.Put<UINT32>(0x44, 0x00008001).Put<UINT32>(0x4C, 0x03000C23).Put<UINT16>(0x52, 0x0012);
  Port.Put(0x100, ExtendedHeader(0x01, 2, 0x148)).Put(0x148, ExtendedHeader(0x0D, 1, 0x158));
  Port.Put(0x158, ExtendedHeader(0x03, 1, 0)).Put<UINT64>(0x15C, 0x0123456789ABCDEF);
  const std::vector<PciFunctionSpace> Functions = {
      {"00:00.0", 0x1B36, 0x0008, 0x060000},
      Port,
      {"01:00.0", 0x8086, 0xF1A5, 0x010802, kMultiFunction},
      {"01:00.2", 0x8086, 0x1533, 0x020000},
  };
  const ScratchDirectory Files;
  Files.Write("dump", PciListing(Functions));
  Plug(Functions);

  PeerProcess Listing({"lspci", "-F", Files / "dump", "-n"});
  ASSERT_EQ(Listing.Wait(), 0) << Listing.Output();
  // 00:00.0 0600: 1b36:0008 (rev 01)
  const std::regex Numbers("([0-9a-f]{2}):([0-9a-f]{2})\\.([0-7]) ([0-9a-f]{4}): ([0-9a-f]{4}):([0-9a-f]{4})");
  std::vector<std::string> Theirs;
  // The views taken below point into this string, so it has to be a named one that outlives the
  // loop.
  const std::string Printed = Listing.Output();
  for (AsciiView Rest = Printed; !Rest.empty();) {
    const std::string Line(TakeUntil(Rest, '\n'));
    // The parts are joined without separators, so 00:00.0 0600: 1b36:0008 becomes
    // 0000006001b360008.
    if (std::smatch Found; std::regex_search(Line, Found, Numbers))
      Theirs.push_back(Found[1].str() + Found[2].str() + Found[3].str() + Found[4].str() + Found[5].str() +
                       Found[6].str());
  }
  std::vector<std::string> Ours;
  const std::string Shown = Shell("pci");
  const std::regex Ids(
      "    ([0-9A-F]{2})   ([0-9A-F]{2})   ([0-9A-F]{2})    ([0-9A-F]{2}) ==> .*\n"
      "             Vendor ([0-9A-F]{4}) Device ([0-9A-F]{4})");
  for (std::sregex_iterator Each(Shown.begin(), Shown.end(), Ids), End; Each != End; ++Each) {
    // The listing prints two digits for the function and lspci one, so the leading zero goes.
    const std::string Function = (*Each)[4].str().substr(1);
    const std::string Bus = (*Each)[2], Device = (*Each)[3];
    const auto Class = Shell("pci " + Bus + " " + Device + " " + Function);
    // The listing names the class in words, so its number is read from the dump's first row: ten
    // characters of address, then three for each byte. Class is the byte at 0xB and subclass the
    // one at 0xA, in the order lspci prints them.
    std::string Numbers = Bus + Device + Function + Class.substr(Class.find("00000000: ") + 10 + 3 * 0xB, 2) +
                          Class.substr(Class.find("00000000: ") + 10 + 3 * 0xA, 2) + (*Each)[5].str() +
                          (*Each)[6].str();
    std::ranges::transform(Numbers, Numbers.begin(), [](char C) { return std::tolower(C); });
    Ours.push_back(Numbers);
  }
  // Comparing whole vectors also requires the same order and no function more or less on either
  // side.
  EXPECT_EQ(Ours, Theirs) << Listing.Output() << Shown;

  PeerProcess Verbose({"lspci", "-F", Files / "dump", "-s", "00:01.0", "-vvv"});
  ASSERT_EQ(Verbose.Wait(), 0);
  const std::string Said = Verbose.Output(), Decoded = Shell("pci 0 1 -i");
  // Each pair holds the wording of lspci and of pci for the same register field. One line of lspci
  // can stand beside several of ours, since it packs more fields together.
  const struct {
    const char* Theirs;
    const char* Ours;
  } Fields[] = {
      {"Express (v2) Root Port (Slot+)",
       "Device/PortType(7:4):                     Root Port of PCI Express Root Complex"},
      {"Express (v2) Root Port (Slot+)", "Slot Implemented(8):                      1"},
      {"DevCap:\tMaxPayload 256 bytes", "Max_Payload_Size Supported(2:0):          256 bytes"},
      {"LnkCap:\tPort #3, Speed 8GT/s, Width x2, ASPM L0s L1", "Port Number(31:24):                       0x03"},
      {"Speed 8GT/s, Width x2", "Maximum Link Speed(3:0):                  8.0 GT/s"},
      {"Speed 8GT/s, Width x2", "Maximum Link Width(9:4):                  x2"},
      {"LnkSta:\tSpeed 5GT/s", "Current Link Speed(3:0):                  5.0 GT/s"},
      {"Width x1", "Negotiated Link Width(9:4):               x1"},
      {"[100 v2] Advanced Error Reporting", "Advanced Error Reporting (100h):"},
      {"[148 v1] Access Control Services", "Access Control Services (148h):"},
      {"[158 v1] Device Serial Number 01-23-45-67-89-ab-cd-ef",
       "Device Serial Number:                  0123456789ABCDEF"},
  };
  for (const auto& [Peer, Line] : Fields) {
    // Checking lspci's text as well ties our decoding to a second reader and not just to the
    // values put in above.
    EXPECT_TRUE(Said.contains(Peer)) << Peer << "\n" << Said;
    EXPECT_TRUE(Decoded.contains(Line)) << Line;
  }
}

}  // namespace
