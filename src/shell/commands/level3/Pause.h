// pause: holds a script until a key is pressed.
#pragma once

#include "shell/commands/level3/Level3.h"

CommandFunction CmdPause;

struct PauseMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Pause.man"
  };
  EFI_STRING_ID NotInScript = Add(15, u"The command '%H%s%N' is not allowed outside of a script\r\n");
  EFI_STRING_ID Question = Add(23, u"Enter 'q' to quit, any other key to continue:\r\n");
  EFI_STRING_ID Help = AddPage(37, kPage);
};
inline constexpr PauseMessages PauseText;
