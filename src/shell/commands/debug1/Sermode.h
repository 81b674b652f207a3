// sermode: shows or sets the line settings of serial ports.
#pragma once

#include "shell/commands/debug1/Debug1.h"

CommandFunction CmdSermode;

struct SermodeMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Sermode.man"
  };
  EFI_STRING_ID Help = AddPage(786, kPage);
  EFI_STRING_ID Port = Add(1720, u"%x(%08x) - (%ld, %c, %d, %s)\r\n");
  EFI_STRING_ID NoPorts = Add(1721, u"%H%s%N: No serial ports found.\r\n");
  EFI_STRING_ID NotFound = Add(1722, u"%H%s%N: No serial port or specified serial port found.\r\n");
  EFI_STRING_ID Set = Add(1723, u"Mode set on handle %H%02x%N successfully.\r\n");
  EFI_STRING_ID Unsupported =
      Add(1724, u"%H%s%N: One or more of the new settings is not supported on handle %H%02x%N.\r\n");
  EFI_STRING_ID DeviceError =
      Add(1725, u"%H%s%N: The serial device on handle %H%02x%N is not functioning correctly.\r\n");
  EFI_STRING_ID SetFailed = Add(1726, u"%H%s%N: Mode change on handle %H%02x%N was not successful.\r\n");
  EFI_STRING_ID NotSerial = Add(1727, u"%H%s%N: Handle %H%02x%N is not a serial device handle.\r\n");
};
inline constexpr SermodeMessages SermodeText;
