// map: shows, adds, deletes and rebuilds the names of file systems and block devices.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdMap;

struct MapMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Map.man"
  };
  EFI_STRING_ID NotMapped = Add(41, u"%H%s%N: Cannot find mapped device - '%H%s%N'\r\n");
  EFI_STRING_ID NoTarget = Add(42, u"%H%s%N: No mappable target found - '%H%s%N'\r\n");
  EFI_STRING_ID Record = Add(43, u"Mappings,\"%s\",\"%s\",\"%s\"\r\n");
  EFI_STRING_ID Heading = Add(44, u"%EMapping table%N\r\n");
  EFI_STRING_ID Entry = Add(45, u"%E%10s%N %HAlias(s):%N%s\r\n          %s\r\n");
  EFI_STRING_ID Details = Add(46,
                              u"         Handle:      [%H%02x%N]\r\n"
                              u"         Media Type:  %s\r\n"
                              u"         Removable:   %s\r\n"
                              u"         Current Dir: %s\r\n");
  EFI_STRING_ID Floppy = Add(48, u"Floppy");
  EFI_STRING_ID UnknownMedia = Add(49, u"Unknown");
  EFI_STRING_ID HardDisk = Add(50, u"HardDisk");
  EFI_STRING_ID CdRom = Add(51, u"CD-Rom");
  EFI_STRING_ID Help = AddPage(138, kPage);
};
inline constexpr MapMessages MapText;
