// ls: lists directories.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdLs;

struct LsMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Ls.man"
  };
  EFI_STRING_ID InvalidAttribute = Add(8, u"%H%s%N: Invalid argument - '%H-a%s%N'\r\n");
  EFI_STRING_ID LineStart = Add(105, u"%t %5s %1c % ,L11d  ");
  EFI_STRING_ID FileName = Add(106, u"%s\r\n");
  EFI_STRING_ID ProgramName = Add(107, u"%V%s%N\r\n");
  EFI_STRING_ID DirectoryName = Add(108, u"%B%s%N\r\n");
  EFI_STRING_ID Totals = Add(109, u"% ,L11d File(s) % ,L11d bytes\r\n% ,L11d Dir(s)\r\n");
  EFI_STRING_ID Heading = Add(110, u"Directory of: %H%s%N\r\n");
  EFI_STRING_ID NotFound = Add(111, u"%H%s%N: File Not Found - '%H%s%N'\r\n");
  EFI_STRING_ID VolumeRecord = Add(112, u"VolumeInfo,\"%s\",\"%Ld\",\"%5s\",\"%Ld\",\"%Ld\"\r\n");
  EFI_STRING_ID FileRecord =
      Add(113,
          u"FileInfo,\"%s\",\"%Ld\",\"%Ld\",\"%s%s%s%s%s\",\"%02d:%02d:%02d\",\"%02d.%02d.%04d\","
          u"\"%02d:%02d:%02d\",\"%02d.%02d.%04d\",\"%02d:%02d:%02d\",\"%02d.%02d.%04d\"\r\n");
  EFI_STRING_ID Help = AddPage(148, kPage);
};
inline constexpr LsMessages LsText;
