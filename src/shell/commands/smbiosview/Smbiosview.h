// smbiosview: the SMBIOS entry points, a list of the structures, and each structure dumped and decoded.
#pragma once

#include "shell/commands/debug1/Debug1.h"

CommandFunction CmdSmbiosview;

struct SmbiosviewMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Smbiosview.man"
  };
  EFI_STRING_ID Help = AddPage(788, kPage);
  EFI_STRING_ID NoTable = Add(122, u"Cannot get SMBIOS Table\r\n");

  // The entry points.
  EFI_STRING_ID NullTable = Add(127, u"SMBiosTable is NULL!\r\n");
  EFI_STRING_ID EntryPoint = Add(128, u"%HSMBIOS Entry Point Structure:%N\r\n");
  EFI_STRING_ID EntryPoint64 = Add(129, u"%HSMBIOS 3.0 (64-bit) Entry Point Structure:%N\r\n");
  EFI_STRING_ID BcdRevision = Add(130, u"SMBIOS BCD Revision:  0x%x\r\n");
  EFI_STRING_ID DocumentRevision = Add(131, u"SMBIOS Docrev:        0x%x\r\n");
  EFI_STRING_ID StructureCount = Add(132, u"Number of Structures: %d\r\n");
  EFI_STRING_ID LargestStructure = Add(133, u"Max Struct size:      %d\r\n");
  EFI_STRING_ID TableAddress = Add(134, u"Table Address:        0x%p\r\n");
  EFI_STRING_ID TableLength = Add(135, u"Table Length:         %d\r\n");
  EFI_STRING_ID TableMaximumSize = Add(136, u"Table Max Size:       %d\r\n");
  EFI_STRING_ID Anchor = Add(137, u"Anchor String:        %a\r\n");
  EFI_STRING_ID Checksum = Add(138, u"EPS Checksum:         0x%x\r\n");
  EFI_STRING_ID EntryLength = Add(139, u"Entry Point Len:      %d\r\n");
  EFI_STRING_ID Version = Add(140, u"Version:              %d.%d\r\n");
  EFI_STRING_ID EntryRevision = Add(141, u"Entry Point revision: 0x%x\r\n");
  EFI_STRING_ID FormattedArea = Add(142, u"Formatted Area:  \r\n");
  EFI_STRING_ID IntermediateAnchor = Add(143, u"Inter Anchor:         %a\r\n");
  EFI_STRING_ID IntermediateChecksum = Add(144, u"Inter Checksum:       0x%x\r\n");

  // The structures.
  EFI_STRING_ID Query = Add(494, u"Query Structure, conditions are:\r\n");
  EFI_STRING_ID AnyType = Add(495, u"QueryType   = Random \r\n");
  EFI_STRING_ID QueryType = Add(496, u"QueryType   = %d\r\n");
  EFI_STRING_ID AnyHandle = Add(497, u"QueryHandle = Random\r\n");
  EFI_STRING_ID QueryHandle = Add(498, u"QueryHandle = 0x%x\r\n");
  EFI_STRING_ID ShowType = Add(499, u"ShowType    = ");
  EFI_STRING_ID Structure = Add(500, u"Type=%d, Handle=0x%x\r\nDump Structure as:\r\n");
  EFI_STRING_ID Place = Add(501, u"Index=%d,Length=0x%x,");
  EFI_STRING_ID Address = Add(502, u"Addr=0x%p\r\n");

  // The statistics.
  EFI_STRING_ID RowIndex = Add(506, u"Index=%04d   ");
  EFI_STRING_ID RowType = Add(507, u"Type=%03d   ");
  EFI_STRING_ID RowHandle = Add(508, u"Handle=0x%04x   ");
  EFI_STRING_ID RowOffset = Add(509, u"Offset=0x%04x   ");
  EFI_STRING_ID RowLength = Add(510, u"Length=0x%04x");

  EFI_STRING_ID CannotAccess = Add(512, u"SmbiosView: Cannot access SMBIOS table\r\n");
  EFI_STRING_ID Damaged = Add(513, u"SmbiosView: SMBIOS table damaged\r\n");
  EFI_STRING_ID OutOfMemory = Add(514, u"SmbiosView: Out of memory\r\n");
  EFI_STRING_ID NoStatistics = Add(515, u"SmbiosView: Cannot access statistics table\r\n");
};
inline constexpr SmbiosviewMessages SmbiosviewText;
