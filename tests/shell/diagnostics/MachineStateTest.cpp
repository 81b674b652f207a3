// dmem and dblk.
#include "lib/base/Strings.h"
#include "lib/base/Text.h"
#include "platform/host/devices/storage/Disk.h"
#include "tests/support/shell/CommandTest.h"
#include "uefi/protocol/PciRootBridgeIo.h"

namespace {

struct MachineState : CommandTest {};

TEST_F(MachineState, DmemShowsMemoryAndSumsUpTheSystemTable) {
  static constexpr char kBytes[] = "0123456789ABCDEF%H\x7F";
  const UINTN At = reinterpret_cast<UINTN>(kBytes);
  Expect({
      {Formatted("mem %Lx 13", At),
       Formatted("Memory Address %016LX 13 Bytes\n", At) +
           Formatted("  %08X: 30 31 32 33 34 35 36 37-38 39 41 42 43 44 45 46  *0123456789ABCDEF*\n", At) +
           Formatted("  %08X: %-48a *%%H.*\n", At + 16, "25 48 7F")},
      {"dmem yy zz", "dmem: Invalid argument - 'yy'\ndmem: Invalid argument - 'zz'\n", SHELL_INVALID_PARAMETER},
      {"dmem 1 2 3", "dmem: Too many arguments.\n", SHELL_INVALID_PARAMETER},
  });

  for (const auto& [Guid, Table] : {std::pair("F2FD1544-9794-4A2C-992E-E5BBCF20E394"_guid, 0x3000),
                                    {"EB9D2D31-2D88-11D3-9A16-0090273FC14D"_guid, 0x2000},
                                    {"EB9D2D2F-2D88-11D3-9A16-0090273FC14D"_guid, 0x1000}})
    gBS->InstallConfigurationTable(&Guid, reinterpret_cast<void*>(Table));
  const auto Lines = LinesOf(Shell("dmem"));
  ASSERT_EQ(Lines.size(), 1 + 32 + 12);
  EXPECT_TRUE(Lines[1].contains("*IBI SYST"));
  EXPECT_EQ(Lines[39], Formatted("Boot Services    %016LX", gBS));
  EXPECT_EQ(Lines[40], "SAL System Table 0000000000000000");
  EXPECT_EQ(Lines[43], "MPS Table        0000000000001000");
  EXPECT_EQ(Lines[44], "SMBIOS Table     0000000000002000");

  Term().Strike(Key::Ctrl('c'), "00001100:");
  EXPECT_EQ(StatusOfLine("dmem 1000 FFFFFFFFFF"), SHELL_ABORTED);
}

TEST_F(MachineState, DmemReadsRegistersThroughTheRootBridge) {
  Expect({{"dmem 10 2 -mmio", "dmem: Protocol - PciRootBridgeIo not found.\n", SHELL_NOT_FOUND}});
  auto& Bridge = Keep<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>();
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
  Files.Write("disk", std::string(0x10 * 512, '\0') + std::string(0x20 * 512, 'Q'));
  Disk& Drive = Attach<Disk>(Files / "disk");
  auto* const BlockIo = Find<EFI_BLOCK_IO_PROTOCOL>(Drive.Handle());
  BlockIo->Media->IoAlign = 256;

  const auto Lines = LinesOf(Shell("dblk blk0: 10 20"));
  ASSERT_EQ(Lines.size(), 1 + 16 * 32);
  EXPECT_EQ(Lines[0], Formatted("LBA 0000000000000010 Size 00002000 bytes BlkIo %x", BlockIo));
  EXPECT_EQ(Lines.back(), "  00001FF0: 51 51 51 51 51 51 51 51-51 51 51 51 51 51 51 51  *QQQQQQQQQQQQQQQQ*");
  EXPECT_EQ(LinesOf(Shell("dblk blk0:")).size(), 1 + 32);
  Expect({
      {"dblk", "dblk: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"dblk blk9:", "dblk: Invalid argument - 'blk9:'\n", SHELL_INVALID_PARAMETER},
      {"dblk blk0: zz 0", "dblk: Invalid argument - 'zz'\ndblk: Invalid argument - '0'\n", SHELL_INVALID_PARAMETER},
      {"dblk blk0: 2F 2", "dblk: Read file error - 'BlockIo'\n", SHELL_DEVICE_ERROR},
  });
  BlockIo->Media->BlockSize = 0;
  Expect({{"dblk blk0:", "  BlockSize: 0x00000000, BlockCount: 0x00000001\ndblk: Read file error - 'BlockIo'\n",
           SHELL_DEVICE_ERROR}});
}

}  // namespace
