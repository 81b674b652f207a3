// ver: prints the versions of the shell and the firmware.
#pragma once

#include "shell/commands/level3/Level3.h"

CommandFunction CmdVer;

struct VerMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Ver.man"
  };
  EFI_STRING_ID FlagsConflict = Add(10, u"%H%s%N: Flags conflict with - '%H%s%N' and '%H%s%N'\r\n");
  EFI_STRING_ID Shell = Add(17, u"UEFI %s Shell v%d.%d\r\n");
  EFI_STRING_ID Number = Add(18, u"%d.%d\r\n");
  EFI_STRING_ID Firmware = Add(19, u"UEFI v%d.%02d (%s, 0x%08x)\r\n");
  EFI_STRING_ID Supplier = Add(20, u"%s\r\n");
  EFI_STRING_ID Help = AddPage(40, kPage);
};
inline constexpr VerMessages VerText;
