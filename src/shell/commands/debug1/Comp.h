// comp: compares two files byte by byte and shows where they differ.
#pragma once

#include "shell/commands/debug1/Debug1.h"

CommandFunction CmdComp;

struct CompMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Comp.man"
  };
  EFI_STRING_ID Help = AddPage(776, kPage);
  EFI_STRING_ID Heading = Add(551, u"Difference #% 2u:\r\n");
  EFI_STRING_ID EndOfFile = Add(552, u" <EOF>");
  EFI_STRING_ID Differences = Add(553, u"[difference(s) encountered] \r\n");
  EFI_STRING_ID NoDifferences = Add(554, u"[no differences encountered]\r\n");
  EFI_STRING_ID DumpStart = Add(1740, u"%s: %s\r\n  %08x:");
  EFI_STRING_ID DumpByte = Add(1741, u" %02x");
};
inline constexpr CompMessages CompText;
