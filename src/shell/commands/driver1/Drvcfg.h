// drvcfg: configures devices through their drivers, and moves HII package lists to and from files.
#pragma once

#include "shell/commands/driver1/Driver1.h"

CommandFunction CmdDrvcfg;

struct DrvcfgMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Drvcfg.man"
  };
  EFI_STRING_ID FileNotFound = Add(13, u"%H%s%N: File not found - '%H%s%N'\r\n");
  EFI_STRING_ID FileExists = Add(14, u"%H%s%N: File already exists - '%H%s%N'\r\n");
  EFI_STRING_ID CannotOpen = Add(15, u"%H%s%N: Cannot open file - '%H%s%N'\r\n");
  EFI_STRING_ID WriteError = Add(16, u"%H%s%N: Write file error - '%H%s%N'\r\n");
  EFI_STRING_ID ReadError = Add(17, u"%H%s%N: Read file error - '%H%s%N'\r\n");
  EFI_STRING_ID ServiceFailed = Add(19, u"%H%s%N: UEFI function '%H%s%N' returned: %r\r\n");
  EFI_STRING_ID NothingConfigurable = Add(27, u"%HDrvCfg%N No configurable devices were found.\r\n");
  EFI_STRING_ID Complete = Add(28, u"%HDrvCfg%N - operation complete.\r\n");
  EFI_STRING_ID Updated = Add(29, u"Handle[%H%02x%N] successfully updated from file.\r\n");
  EFI_STRING_ID HiiConfigAccess = Add(30, u"Handle[%H%02x%N]                        HII Config Access\r\n");
  EFI_STRING_ID DriverRow = Add(31, u"Driver[%H%02x%N]  Ctrl[--]  Lang[%H%a%N]    Driver Configuration");
  EFI_STRING_ID ControllerRow = Add(32, u"Driver[%H%02x%N]  Ctrl[%H%02x%N]  Lang[%H%a%N]    Driver Configuration");
  EFI_STRING_ID ChildRow =
      Add(33, u"Driver[%H%02x%N]  Ctrl[%H%02x%N]  Child[%H%02x%N]  Lang[%H%a%N]    Driver Configuration");
  EFI_STRING_ID Restart = Add(34, u"Restart %s\r\n");
  EFI_STRING_ID StopController = Add(35, u"Stop Controller\r\n");
  EFI_STRING_ID PressEnter = Add(36, u"\r\nPress [ENTER] to %s");
  EFI_STRING_ID NoAction = Add(37, u"None\r\n");
  EFI_STRING_ID ControllerIs = Add(38, u"Controller %s\r\n");
  EFI_STRING_ID ForceHeading = Add(39, u"Force Default Configuration to DefaultType %08x\r\n");
  EFI_STRING_ID ValidateHeading = Add(40, u"Validate Configuration Options\r\n");
  EFI_STRING_ID SetHeading = Add(41, u"Set Configuration Options\r\n");
  EFI_STRING_ID NotConfigurable = Add(42, u"Handle [%H%02x%N] does not support configuration.\r\n");
  EFI_STRING_ID Set = Add(43, u" - Options set.  Action Required is ");
  EFI_STRING_ID NotSet = Add(44, u" - Options not set. Status = %r\r\n");
  EFI_STRING_ID Forced = Add(45, u" - Defaults forced.  Action Required is ");
  EFI_STRING_ID NotForced = Add(46, u" - Force of defaults failed.  Status = %r\r\n");
  EFI_STRING_ID Valid = Add(47, u" - Options valid\r\n");
  EFI_STRING_ID NotValid = Add(48, u" - Options not valid. Status = %r\r\n");
  EFI_STRING_ID Skipped = Add(49, u"DevicePath '%B%s%N' from file not found in HII DB. Skipped.\r\n");
  EFI_STRING_ID Help = AddPage(87, kPage);
};
inline constexpr DrvcfgMessages DrvcfgText;
