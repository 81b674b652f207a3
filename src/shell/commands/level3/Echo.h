// echo: prints its words, or decides whether a script's lines are shown.
#pragma once

#include "shell/commands/level3/Level3.h"

CommandFunction CmdEcho;

struct EchoMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Echo.man"
  };
  EFI_STRING_ID IsOn = Add(21, u"Echo is on.\r\n");
  EFI_STRING_ID IsOff = Add(22, u"Echo is off.\r\n");
  EFI_STRING_ID Help = AddPage(35, kPage);
};
inline constexpr EchoMessages EchoText;
