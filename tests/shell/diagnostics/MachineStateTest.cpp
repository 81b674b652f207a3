// dmem, dblk, mode and memmap.
#include "lib/base/Strings.h"
#include "lib/base/Text.h"
#include "platform/host/devices/storage/Disk.h"
#include "tests/support/shell/CommandTest.h"
#include "uefi/MemoryMap.h"
#include "uefi/protocol/PciRootBridgeIo.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

// Runs the dmem, dblk, mode and memmap commands and compares their output and status with text
// worked out beside each test. The data comes from the program's own memory, a scratch disk, a
// fake root bridge, the console and a fixed memory map put in place of the boot service. Commands
// within a test run in order on one machine, so a later expectation can rest on what an earlier
// command or setup step left behind.
struct MachineState : CommandTest {};

// At least Digits hexadecimal digits, as the C library writes them. The firmware's "%x" has upper-case digits too.
std::string Hex(UINT64 Value, int Digits) {
  char Text[17];
  // Digits is a minimum width and cuts nothing off: Hex(0x10, 8) gives 00000010, while an address
  // above 4 GiB still comes out whole.
  std::snprintf(Text, sizeof Text, "%0*llX", Digits, static_cast<unsigned long long>(Value));
  return Text;
}

// The rows are the addresses themselves, every digit of them: the host puts this data above 4 GiB.
TEST_F(MachineState, DmemShowsMemoryAndSumsUpTheSystemTable) {
  // Nineteen characters, 0x13, make one full row and one of three bytes; the terminator is left
  // out. The percent sign shows whether dumped text is ever taken for a format, and 0x7F has to
  // appear as a dot.
  static constexpr char kBytes[] = "0123456789ABCDEF%H\x7F";
  const UINTN At = reinterpret_cast<UINTN>(kBytes);
  // With an address that fits in 32 bits, the rows would look right even if the upper half were
  // dropped.
  ASSERT_GT(At, MAX_UINT32);
  const std::string Heading = "Memory Address " + Hex(At, 16) + " 13 Bytes\n";
  const std::string First =
      "  " + Hex(At, 8) + ": 30 31 32 33 34 35 36 37-38 39 41 42 43 44 45 46  *0123456789ABCDEF*\n";
  const std::string Second = "  " + Hex(At + 16, 8) + ": 25 48 7F                                         *%H.*\n";
  Expect({
      {"mem " + Hex(At, 1) + " 13", Heading + First + Second},
      {"dmem yy zz", "dmem: Invalid argument - 'yy'\ndmem: Invalid argument - 'zz'\n", SHELL_INVALID_PARAMETER},
      {"dmem 1 2 3", "dmem: Too many arguments.\n", SHELL_INVALID_PARAMETER},
  });

  // The addresses are markers to tell the rows apart. The SMBIOS row below must read 0x2000, so
  // the entry at 0x3000 must not take its place.
  for (const auto& [Guid, Table] : {std::pair("F2FD1544-9794-4A2C-992E-E5BBCF20E394"_guid, 0x3000),
                                    {"EB9D2D31-2D88-11D3-9A16-0090273FC14D"_guid, 0x2000},
                                    {"EB9D2D2F-2D88-11D3-9A16-0090273FC14D"_guid, 0x1000}})
    gBS->InstallConfigurationTable(&Guid, reinterpret_cast<void*>(Table));
  const auto Lines = LinesOf(Shell("dmem"));
  // One heading, 512 bytes in 32 rows of 16, and 12 lines of summary, which run from Lines[33] to
  // Lines[44].
  ASSERT_EQ(Lines.size(), 1 + 32 + 12);
  EXPECT_TRUE(Lines[1].contains("*IBI SYST"));
  EXPECT_EQ(Lines[39], Formatted("Boot Services    %016LX", gBS));
  EXPECT_EQ(Lines[40], "SAL System Table 0000000000000000");
  EXPECT_EQ(Lines[43], "MPS Table        0000000000001000");
  EXPECT_EQ(Lines[44], "SMBIOS Table     0000000000002000");

  // The size asked for is about a terabyte, so the key press at the seventeenth row, 0x1100, comes
  // long before the dump could end.
  Term().Strike(Key::Ctrl('c'), "00001100:");
  EXPECT_EQ(StatusOfLine("dmem 1000 FFFFFFFFFF"), SHELL_ABORTED);
}

TEST_F(MachineState, DmemReadsRegistersThroughTheRootBridge) {
  // This has to run before Install below, since afterwards the protocol is found.
  Expect({{"dmem 10 2 -mmio", "dmem: Protocol - PciRootBridgeIo not found.\n", SHELL_NOT_FOUND}});
  auto& Bridge = Keep<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>();
  // Succeeds for byte reads at 0x10 alone. The buffer is filled before the status is chosen, so
  // the failing read at 0x20 delivers bytes too, and the command must go by the status.
  Bridge.Mem.Read = [](auto, auto Width, UINT64 Address, UINTN Count, void* Bytes) {
    PlatMemFill(Bytes, Count, 'A');
    return Width == EfiPciWidthUint8 && Address == 0x10 ? EFI_SUCCESS : EFI_UNSUPPORTED;
  };
  Install<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>(&Bridge);
  Expect({
      {"dmem 10 2 -mmio",
       "Memory Mapped IO Address 0000000000000010 2 Bytes\n" + Formatted("  00000010: %-48a *AA*", "41 41") + "\n"},
      {"dmem 20 2 -mmio", "dmem: Problem accessing the data using Protocol - PciRootBridgeIo\n", SHELL_NOT_FOUND},
      {"dmem 10 FFFFFFFFFFFF -mmio", "", SHELL_OUT_OF_RESOURCES},
  });
}

TEST_F(MachineState, DblkShowsAtMostSixteenBlocks) {
  const ScratchDirectory Files;
  // Blocks 0 to 0xF are zeros and 0x10 to 0x2F are Q. Sixteen blocks read from block 0 would end
  // on zeros, so a last row of Q shows that the start block was applied.
  Files.Write("disk", std::string(0x10 * 512, '\0') + std::string(0x20 * 512, 'Q'));
  Disk& Drive = Attach<Disk>(Files / "disk");
  auto* const BlockIo = Find<EFI_BLOCK_IO_PROTOCOL>(Drive.Handle());
  BlockIo->Media->IoAlign = 256;

  const auto Lines = LinesOf(Shell("dblk blk0: 10 20"));
  // Of the 0x20 blocks asked for, 16 are shown: 0x2000 bytes at 32 rows a block, the last row at
  // 0x1FF0.
  ASSERT_EQ(Lines.size(), 1 + 16 * 32);
  // The protocol's address is shown whole, as the rows of dmem are.
  ASSERT_GT(reinterpret_cast<UINTN>(BlockIo), MAX_UINT32);
  EXPECT_EQ(Lines[0], "LBA 0000000000000010 Size 00002000 bytes BlkIo " + Hex(reinterpret_cast<UINTN>(BlockIo), 1));
  EXPECT_EQ(Lines.back(), "  00001FF0: 51 51 51 51 51 51 51 51-51 51 51 51 51 51 51 51  *QQQQQQQQQQQQQQQQ*");
  EXPECT_EQ(LinesOf(Shell("dblk blk0:")).size(), 1 + 32);
  // Block 0x2F is the disk's last, so two blocks from there pass the end. A count of 0 is refused
  // as an argument, and the bad start beside it is reported too.
  Expect({
      {"dblk", "dblk: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"dblk blk9:", "dblk: Invalid argument - 'blk9:'\n", SHELL_INVALID_PARAMETER},
      {"dblk blk0: zz 0", "dblk: Invalid argument - 'zz'\ndblk: Invalid argument - '0'\n", SHELL_INVALID_PARAMETER},
      {"dblk blk0: 2F 2", "dblk: Read file error - 'BlockIo'\n", SHELL_DEVICE_ERROR},
  });
  // The change stays in the drive's media data for the rest of the test, so this comes after the
  // reads that need a real block size.
  BlockIo->Media->BlockSize = 0;
  Expect({{"dblk blk0:", "  BlockSize: 0x00000000, BlockCount: 0x00000001\ndblk: Read file error - 'BlockIo'\n",
           SHELL_DEVICE_ERROR}});
}

TEST_F(MachineState, ModeListsAndSetsTheConsolesSizes) {
  // Each listing depends on the command before it. Numbers are decimal unless they start with 0x:
  // 0x50 by 0x19 is 80 by 25 again.
  Expect({
      {"mode", "Available modes for console output device.\n  Col    80 Row    25  *\n  Col    80 Row    50   \n"},
      {"mode 80 50", ""},
      {"mode", "Available modes for console output device.\n  Col    80 Row    25   \n  Col    80 Row    50  *\n"},
      {"mode 0x50 0x19", ""},
      {"mode 100 100", "mode: No matching mode found to set\n", SHELL_INVALID_PARAMETER},
      {"mode zz 25", "mode: Invalid argument - 'zz'\nmode: No matching mode found to set\n", SHELL_INVALID_PARAMETER},
      {"mode 80", "mode: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"mode 80 25 1", "mode: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"mode -x", "mode: Unknown flag - '-x'\n", SHELL_INVALID_PARAMETER},
  });
  EXPECT_EQ(gST->ConOut->Mode->Mode, 0);
}

struct OddScreen : CommandTest {
  OddScreen() : CommandTest({.Screen = ScreenSize{60, 20}}) {}
};

TEST_F(OddScreen, ModeLeavesOutAModeThatTheConsoleLacks) {
  // A screen too small for 80 x 50 offers its own size as mode 2, and no mode 1.
  Expect({
      {"mode", "Available modes for console output device.\n  Col    80 Row    25   \n  Col    60 Row    20  *\n"},
      {"mode 80 25", ""},
  });
  EXPECT_EQ(gST->ConOut->Mode->Mode, 0);
}

// A map with a descriptor stride longer than the structure, as UEFI allows, and types that it leaves to
// OEMs (0x70000000 and up) and operating systems (0x80000000 and up).
constexpr EFI_MEMORY_DESCRIPTOR kMap[] = {
    {EfiConventionalMemory, 0x4000'0000, 0, 0x100, 0xF},
    {EfiBootServicesCode, 0x4010'0000, 0, 0x10, EFI_MEMORY_WB},
    {static_cast<EFI_MEMORY_TYPE>(0x8000'0001), 0x5000'0000, 0, 2, 0},
    {EfiMemoryMappedIO, 0x900'0000, 0, 1, EFI_MEMORY_RUNTIME | EFI_MEMORY_UC},
    {static_cast<EFI_MEMORY_TYPE>(0x7000'0000), 0x6000'0000, 0, 3, 0},
    {static_cast<EFI_MEMORY_TYPE>(0x8000'0001), 0x5001'0000, 0, 1, 0},
};
// The structure takes 40 bytes, so 8 more follow each entry. A reader that steps by the
// structure's size goes wrong from the second entry on.
constexpr UINTN kStride = 48;

EFI_STATUS GetFixedMemoryMap(UINTN* Size, EFI_MEMORY_DESCRIPTOR* Map, UINTN* Key, UINTN* Stride, UINT32* Version) {
  *Stride = kStride;
  *Version = EFI_MEMORY_DESCRIPTOR_VERSION;
  *Key = 1;
  // The exchange stores the needed size, 6 times 48 or 288 bytes, and compares the one passed in,
  // so the caller learns it in both outcomes. Map is not touched on this path.
  if (std::exchange(*Size, std::size(kMap) * kStride) < std::size(kMap) * kStride)
    return EFI_BUFFER_TOO_SMALL;
  for (UINTN Index = 0; Index < std::size(kMap); ++Index)
    PlatMemCopy(reinterpret_cast<UINT8*>(Map) + Index * kStride, &kMap[Index], sizeof kMap[Index]);
  return EFI_SUCCESS;
}

struct MemoryMapDouble : CommandTest {
  void SetUp() override { mReal = std::exchange(gBS->GetMemoryMap, GetFixedMemoryMap); }
  void TearDown() override {
    // The real service goes back before the base class tears down. This also undoes the failing
    // function that the test installs at its end.
    gBS->GetMemoryMap = mReal;
    CommandTest::TearDown();
  }
  decltype(EFI_BOOT_SERVICES::GetMemoryMap) mReal = nullptr;
};

TEST_F(MemoryMapDouble, MemmapShowsEveryTypeAndSumsThemUp) {
  const auto Lines = LinesOf(Shell("memmap"));
  ASSERT_EQ(Lines.size(), 1 + 6 + 1 + 14 + 2 + 2);
  // Rows keep the map's order. An end address is the start plus pages times 4096, minus 1: 0x100
  // pages from 0x40000000 end at 0x400FFFFF.
  const std::vector<std::string> Rows(Lines.begin(), Lines.begin() + 7);
  EXPECT_EQ(Rows, (std::vector<std::string>{
                      "Type       Start            End              # Pages          Attributes",
                      "Available  0000000040000000-00000000400FFFFF 0000000000000100 000000000000000F",
                      "BS_Code    0000000040100000-000000004010FFFF 0000000000000010 0000000000000008",
                      "80000001   0000000050000000-0000000050001FFF 0000000000000002 0000000000000000",
                      "MMIO       0000000009000000-0000000009000FFF 0000000000000001 8000000000000001",
                      "70000000   0000000060000000-0000000060002FFF 0000000000000003 0000000000000000",
                      "80000001   0000000050010000-0000000050010FFF 0000000000000001 0000000000000000",
                  }));
  EXPECT_EQ(Lines[7], " ");
  EXPECT_EQ(Lines[8], "  Reserved  :              0 Pages (0 Bytes)");
  EXPECT_EQ(Lines[11], "  BS_Code   :             16 Pages (65,536 Bytes)");
  EXPECT_EQ(Lines[17], "  MMIO      :              1 Pages (4,096 Bytes)");
  EXPECT_EQ(Lines[20], "  Available :            256 Pages (1,048,576 Bytes)");
  EXPECT_EQ(Lines[21], "  Persistent:              0 Pages (0 Bytes)");
  EXPECT_EQ(Lines[22], "  70000000  :              3 Pages (12,288 Bytes)");
  // The map's two entries of this type, 2 pages and 1 page, are summed into one line.
  EXPECT_EQ(Lines[23], "  80000001  :              3 Pages (12,288 Bytes)");
  EXPECT_EQ(Lines[24], "              -------------- ");
  // 256 + 16 + 3 + 3 pages: MMIO is left out.
  EXPECT_EQ(Lines[25], "Total Memory:              1 MB (1,138,688 Bytes)");

  // The OEM and operating system types get no row here, yet the total counts their 24,576 bytes:
  // 1,048,576 + 65,536 + 24,576 = 1,138,688.
  Expect({
      {"memmap -sfo",
       "ShellCommand,\"memmap\"\n"
       "MemoryMap,\"Available\",\"40000000\",\"400FFFFF\",\"100\",\"F\"\n"
       "MemoryMap,\"BootServiceCode\",\"40100000\",\"4010FFFF\",\"10\",\"8\"\n"
       "MemoryMap,\"MemoryMappedIO\",\"9000000\",\"9000FFF\",\"1\",\"8000000000000001\"\n"
       "MemoryMapSummary,\"1138688\",\"0\",\"65536\",\"0\",\"0\",\"0\",\"0\",\"0\",\"1048576\",\"4096\",\"0\","
       "\"0\",\"0\",\"0\",\"0\",\"0\"\n"},
      {"memmap all", "memmap: Too many arguments.\n", SHELL_INVALID_PARAMETER},
  });

  gBS->GetMemoryMap = [](UINTN*, EFI_MEMORY_DESCRIPTOR*, UINTN*, UINTN*, UINT32*) { return EFI_DEVICE_ERROR; };
  Expect({{"memmap", "memmap: Unable to get memory map\n", SHELL_ACCESS_DENIED}});
}

}  // namespace
