// reset: restarts the machine or turns it off.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdReset;

struct ResetMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Reset.man"
  };
  EFI_STRING_ID Help = AddPage(142, kPage);
};
inline constexpr ResetMessages ResetText;
