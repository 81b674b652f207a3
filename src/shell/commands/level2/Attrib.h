// attrib: shows and changes the attributes of files.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdAttrib;

struct AttribMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Attrib.man"
  };
  EFI_STRING_ID Line = Add(47, u"Attrib: %1c%1c%1c%1c%1c %s\r\n");
  EFI_STRING_ID Help = AddPage(135, kPage);
};
inline constexpr AttribMessages AttribText;
