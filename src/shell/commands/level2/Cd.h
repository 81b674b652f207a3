// cd: shows or changes the current directory.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdCd;

struct CdMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Cd.man"
  };
  EFI_STRING_ID Directory = Add(39, u"%s\r\n");
  EFI_STRING_ID Help = AddPage(136, kPage);
};
inline constexpr CdMessages CdText;
