// type: prints files as text.
#pragma once

#include "shell/commands/level3/Level3.h"

CommandFunction CmdType;

struct TypeMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Type.man"
  };
  EFI_STRING_ID IsDirectory = Add(13, u"%H%s%N: '%H%s%N' is a directory\r\n");
  EFI_STRING_ID ReadFailed = Add(16, u"%H%s%N: Operation was not successful on '%H%s%N'\r\n");
  EFI_STRING_ID Help = AddPage(39, kPage);
};
inline constexpr TypeMessages TypeText;
