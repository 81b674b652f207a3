// mode: lists the console's text modes, or changes to one of them.
#pragma once

#include "shell/commands/debug1/Debug1.h"

CommandFunction CmdMode;

struct ModeMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Mode.man"
  };
  EFI_STRING_ID Help = AddPage(778, kPage);
  EFI_STRING_ID Heading = Add(1700, u"Available modes for console output device.\r\n");
  EFI_STRING_ID Row = Add(1701, u"  Col % 5d Row % 5d  %c\r\n");
  EFI_STRING_ID SetFailed = Add(1702, u"%H%s%N: Unable to change the mode.\r\n");
  EFI_STRING_ID NoMatch = Add(1703, u"%H%s%N: No matching mode found to set\r\n");
};
inline constexpr ModeMessages ModeText;
