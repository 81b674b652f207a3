// for and endfor: a script's loops.
#pragma once

#include "shell/commands/level1/Level1.h"

// Declares the two commands of a script's loop and the table with their messages and manual pages.
CommandFunction CmdFor;
CommandFunction CmdEndfor;

struct ForMessages : StringTable {
  static constexpr char kForPage[] = {
#embed "For.man"
  };
  static constexpr char kEndforPage[] = {
#embed "Endfor.man"
  };
  // The %d takes the number of the script's active line, which BadArgument in For.cpp passes.
  EFI_STRING_ID BadArgument = Add(4, u"The argument '%B%s%N' is incorrect. Line: %d\r\n");
  EFI_STRING_ID BadIndexVariable = Add(5, u"The script's Indexvar '%B%s%N' is incorrect\r\n");
  EFI_STRING_ID ForHelp = AddPage(17, kForPage);
  EFI_STRING_ID EndforHelp = AddPage(18, kEndforPage);
};
inline constexpr ForMessages ForText;
