// touch: sets the times of files to now.
#pragma once

#include "shell/commands/level3/Level3.h"

CommandFunction CmdTouch;

struct TouchMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Touch.man"
  };
  EFI_STRING_ID Help = AddPage(38, kPage);
};
inline constexpr TouchMessages TouchText;
