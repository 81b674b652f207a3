// goto: moves a script to a label.
#pragma once

#include "shell/commands/level1/Level1.h"

CommandFunction CmdGoto;

struct GotoMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Goto.man"
  };
  EFI_STRING_ID Help = AddPage(19, kPage);
};
inline constexpr GotoMessages GotoText;
