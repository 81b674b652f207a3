// mkdir: makes directories, with any that are missing above them.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdMkdir;

struct MkdirMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Mkdir.man"
  };
  EFI_STRING_ID Exists = Add(52, u"Directory '%B%s%N' already exists.\r\n");
  EFI_STRING_ID CannotCreate = Add(53, u"Directory '%B%s%N' unable to create.\r\n");
  EFI_STRING_ID Help = AddPage(139, kPage);
};
inline constexpr MkdirMessages MkdirText;
