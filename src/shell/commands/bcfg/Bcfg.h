// bcfg: lists and edits boot and driver options, and binds hot keys to boot options.
#pragma once

#include "shell/commands/bcfg/BcfgSet.h"

CommandFunction CmdBcfg;

struct BcfgMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Bcfg.man"
  };
  EFI_STRING_ID NoMemory = Add(2, u"%H%s%N: Memory is not available.\r\n");
  EFI_STRING_ID NoTarget = Add(6, u"%H%s%N: Driver or Boot must be selected.\r\n");
  EFI_STRING_ID HotKeyNeedsBoot = Add(7, u"%H%s%N: Boot must be selected for hot key options.\r\n");
  EFI_STRING_ID CannotOpen = Add(10, u"%H%s%N: Cannot open file - '%H%s%N'\r\n");
  EFI_STRING_ID FileNotFound = Add(11, u"%H%s%N: File not found - '%H%s%N'\r\n");
  EFI_STRING_ID AllocationFailed = Add(12, u"%H%s%N: Memory allocation was not successful.\r\n");
  EFI_STRING_ID CannotWrite = Add(13, u"%H%s%N: Unable to write to '%H%s%N'\r\n");
  EFI_STRING_ID CannotRead = Add(14, u"%H%s%N: Unable to read from '%H%s%N'\r\n");
  EFI_STRING_ID Corrupt = Add(15, u"%H%s%N: Variable '%H%s%N' corrupt.\r\n");
  EFI_STRING_ID HandleHasNoPath = Add(16, u"%H%s%N: The handle [%H%02x%N] does not have DevicePath.\r\n");
  EFI_STRING_ID SeveralFiles = Add(17, u"%H%s%N: The file '%H%s%N' matches multiple files.\r\n");
  EFI_STRING_ID DidNotOpen = Add(18, u"%H%s%N: The file '%H%s%N' did not open.\r\n");
  EFI_STRING_ID FileHasNoPath = Add(19, u"%H%s%N: The file '%H%s%N' could not convert to DevPath.\r\n");
  EFI_STRING_ID NoFreeNumber = Add(20, u"%H%s%N: Could not find unused target index.\r\n");
  EFI_STRING_ID ChosenNumber = Add(21, u"Target = %04x.\r\n");
  EFI_STRING_ID CannotSet = Add(22, u"%H%s%N: Unable to set %H%s%N\r\n");
  EFI_STRING_ID NoFreeKeyNumber =
      Add(23, u"%H%s%N: Cannot create Key#### variable: All the numbers from 0x0000 - 0xFFFF have been used.\r\n");
  EFI_STRING_ID OutOfRange = Add(24, u"%H%s%N: Numbers must be under %d.\r\n");
  EFI_STRING_ID NoOptions = Add(25, u"No options found.\r\n");
  EFI_STRING_ID Entry = Add(26,
                            u"Option: %B%02x%N. Variable: %B%-11s%N\r\n"
                            u"  Desc    - %s\r\n"
                            u"  DevPath - %s\r\n"
                            u"  Optional- %c\r\n");
  EFI_STRING_ID Help = AddPage(27, kPage);
};
inline constexpr BcfgMessages BcfgText;
