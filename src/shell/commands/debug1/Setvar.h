// setvar: shows a UEFI variable, or writes one from typed data.
#pragma once

#include "shell/commands/debug1/Debug1.h"

CommandFunction CmdSetvar;

struct SetvarMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Setvar.man"
  };
  EFI_STRING_ID Help = AddPage(785, kPage);
  EFI_STRING_ID Heading = Add(1730, u"%g - %s - %04x Bytes\r\n");
  EFI_STRING_ID Bytes = Add(1731, u"%s\r\n");
  EFI_STRING_ID CannotGet = Add(1732, u"%H%s%N: Unable to get - %H%g%N - %H%s%N\r\n");
  EFI_STRING_ID CannotSet = Add(1733, u"%H%s%N: Unable to set - %H%g%N - %H%s%N\r\n");
  EFI_STRING_ID BadPath = Add(1734, u"%H%s%N: DevicePathFromText conversion was not successful.\r\n");
};
inline constexpr SetvarMessages SetvarText;
