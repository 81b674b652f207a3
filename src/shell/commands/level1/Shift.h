// shift: moves a script's arguments down by one.
#pragma once

#include "shell/commands/level1/Level1.h"

CommandFunction CmdShift;

struct ShiftMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Shift.man"
  };
  EFI_STRING_ID Help = AddPage(22, kPage);
};
inline constexpr ShiftMessages ShiftText;
