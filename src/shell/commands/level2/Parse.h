// parse: picks a column out of standard-format output.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdParse;

struct ParseMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Parse.man"
  };
  EFI_STRING_ID NotFile = Add(24, u"%H%s%N: '%H%s%N' is not a file.\r\n");
  EFI_STRING_ID Help = AddPage(141, kPage);
};
inline constexpr ParseMessages ParseText;
