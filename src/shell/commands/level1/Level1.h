// The set of commands that steer a script, and the messages that its commands share.
#pragma once

#include "lib/hii/StringTable.h"
#include "shell/library/Invocation.h"

extern CommandSet Level1;

struct Level1Messages : StringTable {
  EFI_STRING_ID OutsideScript = Add(2, u"The command '%H%s%N' is incorrect outside of a script\r\n");
  EFI_STRING_ID UnknownFlag = Add(3, u"%H%s%N: Unknown flag - '%H%s%N'\r\n");
  EFI_STRING_ID TooFew = Add(6, u"%H%s%N: Too few arguments\r\n");
  EFI_STRING_ID TooMany = Add(7, u"%H%s%N: Too many arguments\r\n");
  EFI_STRING_ID InvalidArgument = Add(8, u"%H%s%N: Invalid argument - '%H%s%N'\r\n");
  EFI_STRING_ID NoMatching = Add(12, u"No matching '%H%s%N' for '%H%s%N' statement found. Line: %d\r\n");
};
inline constexpr Level1Messages Level1Text;
