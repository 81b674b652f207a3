// dmem and dblk: the bytes of memory and of block devices.
#pragma once

#include "shell/commands/debug1/Debug1.h"

CommandFunction CmdDmem, CmdDblk;

struct DumpMessages : StringTable {
  static constexpr char kDmemPage[] = {
#embed "Dmem.man"
  };
  static constexpr char kDblkPage[] = {
#embed "Dblk.man"
  };
  EFI_STRING_ID DmemHelp = AddPage(782, kDmemPage);
  EFI_STRING_ID DblkHelp = AddPage(790, kDblkPage);
  EFI_STRING_ID MemoryHeading = Add(1300, u"Memory Address %016LX %X Bytes\r\n");
  EFI_STRING_ID MmioHeading = Add(1301, u"Memory Mapped IO Address %016LX %X Bytes\r\n");
  EFI_STRING_ID MmioFailed = Add(1302, u"%H%s%N: Problem accessing the data using Protocol - PciRootBridgeIo\r\n");
  EFI_STRING_ID SystemTable = Add(1303,
                                  u"\r\nValid EFI Header at Address %016Lx\r\n"
                                  u"---------------------------------------------\r\n"
                                  u"System: Table Structure size %08x revision %08x\r\n"
                                  u"ConIn (%016LX) ConOut (%016LX) StdErr (%016LX)\r\n"
                                  u"Runtime Services %016LX\r\n"
                                  u"Boot Services    %016LX\r\n"
                                  u"SAL System Table %016LX\r\n"
                                  u"ACPI Table       %016LX\r\n"
                                  u"ACPI 2.0 Table   %016LX\r\n"
                                  u"MPS Table        %016LX\r\n"
                                  u"SMBIOS Table     %016LX\r\n");
  EFI_STRING_ID LacksProtocol = Add(1304, u"%H%s%N: Mapped device '%B%s%N' does not have protocol %B%s%N\r\n");
  // The protocol's address is a pointer, so it takes the 64-bit form.
  EFI_STRING_ID BlockHeading = Add(1305, u"LBA %016LX Size %08x bytes BlkIo %0lx\r\n");
  EFI_STRING_ID NoBlocks = Add(1306, u"  BlockSize: 0x%08x, BlockCount: 0x%08x\r\n");
};
inline constexpr DumpMessages DumpText;
