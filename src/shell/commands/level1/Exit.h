// exit: ends the shell or the running script.
#pragma once

#include "shell/commands/level1/Level1.h"

CommandFunction CmdExit;

struct ExitMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Exit.man"
  };
  EFI_STRING_ID Help = AddPage(16, kPage);
};
inline constexpr ExitMessages ExitText;
