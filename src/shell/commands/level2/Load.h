// load: starts drivers from files.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdLoad;

struct LoadMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Load.man"
  };
  EFI_STRING_ID NotImage = Add(101, u"Image '%s' is not an image.\r\n");
  EFI_STRING_ID NotDriver = Add(102, u"Image '%s' is not a driver.\r\n");
  EFI_STRING_ID Loaded = Add(103, u"Image '%s' loaded at %lx - %r\r\n");
  EFI_STRING_ID StartFailed = Add(104, u"Image '%s' error in StartImage: %r\r\n");
  EFI_STRING_ID Help = AddPage(149, kPage);
};
inline constexpr LoadMessages LoadText;
