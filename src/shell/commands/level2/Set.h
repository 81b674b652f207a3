// set: lists, shows, changes and deletes the shell's variables.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdSet;

struct SetMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Set.man"
  };
  EFI_STRING_ID Variable = Add(35, u"%V%8s %N= %H%s%N\r\n");
  EFI_STRING_ID NotDefined = Add(36, u"%H%s%N: Environment Variable '%H%s%N' not defined.\r\n");
  EFI_STRING_ID CannotDelete = Add(37, u"%H%s%N: Environment Variable '%H%s%N' could not be deleted.\r\n");
  EFI_STRING_ID CannotSet = Add(38, u"%H%s%N: Unable to set %H%s%N\r\n");
  EFI_STRING_ID Help = AddPage(144, kPage);
};
inline constexpr SetMessages SetText;
