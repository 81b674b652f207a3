// setsize: makes files a given size, creating those that are missing.
#pragma once

#include "shell/commands/debug1/Debug1.h"

CommandFunction CmdSetsize;

struct SetsizeMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Setsize.man"
  };
  EFI_STRING_ID Help = AddPage(777, kPage);
  EFI_STRING_ID NoSize = Add(543, u"%H%s%N: A valid size must be specified\r\n");
  EFI_STRING_ID CannotChange = Add(548, u"%H%s%N: Unable to change size on '%B%s%N'\r\n");
  EFI_STRING_ID Changed = Add(549, u"Size changed on '%B%s%N'.\r\n");
};
inline constexpr SetsizeMessages SetsizeText;
