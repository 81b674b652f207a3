// loadpcirom: starts the UEFI drivers in files that hold PCI option ROMs.
#pragma once

#include "shell/commands/debug1/Debug1.h"

// Declares the loadpcirom command and its constant table of messages: the help page is embedded
// from a text file, and each string is registered under a fixed number whose handle the command
// prints by.
CommandFunction CmdLoadpcirom;

struct LoadpciromMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Loadpcirom.man"
  };
  EFI_STRING_ID Help = AddPage(784, kPage);
  EFI_STRING_ID Result = Add(574, u"Image '%B%s%N' load result: %r\r\n");
  EFI_STRING_ID Corrupt = Add(575, u"%H%s%N: File '%B%s%N' Image %d is corrupt.\r\n");
  EFI_STRING_ID CannotLoad = Add(576, u"%H%s%N: File '%B%s%N' Image %d unable to load.\r\n");
  EFI_STRING_ID CannotStart = Add(577, u"%H%s%N: File '%B%s%N' Image %d unable to start.\r\n");
};
inline constexpr LoadpciromMessages LoadpciromText;
