// memmap: the firmware's memory map, with the pages of each type added up.
#pragma once

#include "shell/commands/debug1/Debug1.h"

// Declares the memmap command and holds its help page and its output formats, one set for reading
// and one for -sfo. The summary formats are filled from argument lists whose order is fixed in
// Memmap.cpp, so the two must be changed together.
CommandFunction CmdMemmap;

struct MemmapMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Memmap.man"
  };
  EFI_STRING_ID Help = AddPage(779, kPage);
  EFI_STRING_ID NoMap = Add(1710, u"%H%s%N: Unable to get memory map\r\n");
  EFI_STRING_ID Heading = Add(1711, u"Type       Start            End              # Pages          Attributes\r\n");
  EFI_STRING_ID Row = Add(1712, u"% -10s %016LX-%016LX %016LX %016LX\r\n");
  // The type as eight hexadecimal digits and three spaces takes the same 11 columns as Row's
  // padded name and its space, which keeps the addresses aligned.
  EFI_STRING_ID OtherRow = Add(1713, u"%08x   %016LX-%016LX %016LX %016LX\r\n");
  // Each of the 14 lines takes the pages and then the bytes of one type, 28 arguments in all, in
  // the order of kOrder in PrintSummary.
  EFI_STRING_ID Summary = Add(1714,
                              u" \r\n"
                              u"  Reserved  : %,14ld Pages (%,ld Bytes)\r\n"
                              u"  LoaderCode: %,14ld Pages (%,ld Bytes)\r\n"
                              u"  LoaderData: %,14ld Pages (%,ld Bytes)\r\n"
                              u"  BS_Code   : %,14ld Pages (%,ld Bytes)\r\n"
                              u"  BS_Data   : %,14ld Pages (%,ld Bytes)\r\n"
                              u"  RT_Code   : %,14ld Pages (%,ld Bytes)\r\n"
                              u"  RT_Data   : %,14ld Pages (%,ld Bytes)\r\n"
                              u"  ACPI_Recl : %,14ld Pages (%,ld Bytes)\r\n"
                              u"  ACPI_NVS  : %,14ld Pages (%,ld Bytes)\r\n"
                              u"  MMIO      : %,14ld Pages (%,ld Bytes)\r\n"
                              u"  MMIO_Port : %,14ld Pages (%,ld Bytes)\r\n"
                              u"  PalCode   : %,14ld Pages (%,ld Bytes)\r\n"
                              u"  Available : %,14ld Pages (%,ld Bytes)\r\n"
                              u"  Persistent: %,14ld Pages (%,ld Bytes)\r\n");
  EFI_STRING_ID OtherSummary = Add(1715, u"  %08x  : %,14ld Pages (%,ld Bytes)\r\n");
  EFI_STRING_ID Total = Add(1716,
                            u"              -------------- \r\n"
                            u"Total Memory: %,14ld MB (%,ld Bytes)\r\n");
  EFI_STRING_ID SfoRow = Add(1717, u"MemoryMap,\"%s\",\"%LX\",\"%LX\",\"%LX\",\"%LX\"\r\n");
  // Sixteen values, all in bytes: the total first, then the 15 types in the order of kOrder in
  // PrintSfoSummary.
  EFI_STRING_ID SfoSummary = Add(1718,
                                 u"MemoryMapSummary,\"%Ld\",\"%Ld\",\"%Ld\",\"%Ld\",\"%Ld\",\"%Ld\",\"%Ld\",\"%Ld\","
                                 u"\"%Ld\",\"%Ld\",\"%Ld\",\"%Ld\",\"%Ld\",\"%Ld\",\"%Ld\",\"%Ld\"\r\n");
};
inline constexpr MemmapMessages MemmapText;
