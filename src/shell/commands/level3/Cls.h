// cls: clears the screen, perhaps in new colours.
#pragma once

#include "shell/commands/level3/Level3.h"

CommandFunction CmdCls;

struct ClsMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Cls.man"
  };
  EFI_STRING_ID SfoHeader = Add(14, u"ShellCommand,\"%s\"\r\n");
  EFI_STRING_ID Record = Add(31, u"ConOutAttribInfo,\"%d\",\"%d\",\"%d\"\r\n");
  EFI_STRING_ID Help = AddPage(34, kPage);
};
inline constexpr ClsMessages ClsText;
