// alias: lists, shows, makes and deletes other names for commands.
#pragma once

#include "shell/commands/level3/Level3.h"

CommandFunction CmdAlias;

struct AliasMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Alias.man"
  };
  EFI_STRING_ID AccessDenied = Add(6, u"%H%s%N: Access denied.\r\n");
  EFI_STRING_ID DoesNotExist = Add(7, u"%H%s%N: '%H%s%N' does not exist.\r\n");
  EFI_STRING_ID Entry = Add(29, u"%1c %10s:%s\r\n");
  EFI_STRING_ID Help = AddPage(33, kPage);
};
inline constexpr AliasMessages AliasText;
