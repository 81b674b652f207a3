// vol: shows a volume and sets its label.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdVol;

struct VolMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Vol.man"
  };
  EFI_STRING_ID Summary = Add(114,
                              u"Volume %s (%s)\r\n%Ld bytes total disk space\r\n%Ld bytes available on disk\r\n"
                              u"%d bytes in each allocation unit\r\n");
  EFI_STRING_ID Help = AddPage(150, kPage);
};
inline constexpr VolMessages VolText;
