// mv: moves and renames files and directories.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdMv;

struct MvMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Mv.man"
  };
  EFI_STRING_ID ExistingFile = Add(27, u"%H%s%N: The destination is an existing file '%H%s%N'.\r\n");
  EFI_STRING_ID Moving = Add(122, u"Moving %s -> %s\r\n");
  EFI_STRING_ID IntoItself = Add(123, u"Cannot move a directory into itself or its subdirectory.\r\n");
  EFI_STRING_ID ReadOnly = Add(124, u"Cannot move to or from a read-only file or directory '%B%s%N'\r\n");
  EFI_STRING_ID CurrentDirectory = Add(125, u"Cannot move current working directory or its subdirectory.\r\n");
  EFI_STRING_ID Help = AddPage(140, kPage);
};
inline constexpr MvMessages MvText;
