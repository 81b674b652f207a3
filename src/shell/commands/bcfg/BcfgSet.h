// The set whose one command edits boot and driver options, and its messages about arguments.
#pragma once

#include "lib/hii/StringTable.h"
#include "shell/library/Invocation.h"

extern CommandSet BcfgSet;

struct BcfgSetMessages : StringTable {
  EFI_STRING_ID UnknownFlag = Add(3, u"%H%s%N: Unknown flag - '%H%s%N'\r\n");
  EFI_STRING_ID MissingValue = Add(4, u"%H%s%N: Missing argument for flag - '%H%s%N'\r\n");
  EFI_STRING_ID InvalidArgument = Add(5, u"%H%s%N: Invalid argument - '%H%s%N'\r\n");
  EFI_STRING_ID TooFew = Add(8, u"%H%s%N: Too few arguments.\r\n");
  EFI_STRING_ID TooMany = Add(9, u"%H%s%N: Too many arguments\r\n");
};
inline constexpr BcfgSetMessages BcfgSetText;
