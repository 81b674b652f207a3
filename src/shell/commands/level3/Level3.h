// The set of commands for the console, help and text files, and the messages that its commands share.
#pragma once

#include "lib/hii/StringTable.h"
#include "shell/library/Invocation.h"

extern CommandSet Level3;

struct Level3Messages : StringTable {
  EFI_STRING_ID TooMany = Add(2, u"%H%s%N: Too many arguments\r\n");
  EFI_STRING_ID TooFew = Add(3, u"%H%s%N: Too few arguments\r\n");
  EFI_STRING_ID InvalidArgument = Add(4, u"%H%s%N: Invalid argument - '%H%s%N'\r\n");
  EFI_STRING_ID UnknownFlag = Add(5, u"%H%s%N: Unknown flag - '%H%s%N'\r\n");
  EFI_STRING_ID Status = Add(8, u"%H%s%N: Status: %r\r\n");
  EFI_STRING_ID CannotOpen = Add(11, u"%H%s%N: Cannot open file - '%H%s%N'\r\n");
  // A file list is never empty, no match being an error, so this is never printed; it keeps the package whole.
  EFI_STRING_ID FileNotFound = Add(12, u"%H%s%N: File not found - '%H%s%N'\r\n");
};
inline constexpr Level3Messages Level3Text;
