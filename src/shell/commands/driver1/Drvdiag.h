// drvdiag: lists or runs the tests that drivers offer for their controllers.
#pragma once

#include "shell/commands/driver1/Driver1.h"

CommandFunction CmdDrvdiag;

struct DrvdiagMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Drvdiag.man"
  };
  EFI_STRING_ID Available = Add(21, u"%EAvailable Diagnostics%N.\r\n");
  EFI_STRING_ID Driver = Add(22, u"Driver [%H%02x%N]: ");
  EFI_STRING_ID NoControllers = Add(23, u"No controller handles found.\r\n");
  EFI_STRING_ID Testable = Add(86, u"  Drv[%H%02x%N] Ctrl[%H%02x%N] Child[%H%02x%N]\r\n");
  EFI_STRING_ID Help = AddPage(95, kPage);
};
inline constexpr DrvdiagMessages DrvdiagText;
