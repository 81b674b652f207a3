// getmtc: prints the next value of the platform's monotonic counter.
#pragma once

#include "shell/commands/level3/Level3.h"

CommandFunction CmdGetmtc;

struct GetmtcMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Getmtc.man"
  };
  EFI_STRING_ID Count = Add(30, u"%016Lx\r\n");
  EFI_STRING_ID Help = AddPage(36, kPage);
};
inline constexpr GetmtcMessages GetmtcText;
