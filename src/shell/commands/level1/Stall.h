// stall: waits for a number of microseconds.
#pragma once

#include "shell/commands/level1/Level1.h"

CommandFunction CmdStall;

struct StallMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Stall.man"
  };
  EFI_STRING_ID Failed = Add(15, u"%H%s%N: BootService Stall() failed\r\n");
  EFI_STRING_ID Help = AddPage(24, kPage);
};
inline constexpr StallMessages StallText;
