// The set of network commands, and the messages that its commands share.
#pragma once

#include "lib/hii/StringTable.h"
#include "shell/library/Invocation.h"

extern CommandSet Network1;

struct Network1Messages : StringTable {
  EFI_STRING_ID TooMany = Add(2, u"%H%s%N: Too many arguments.\r\n");
  EFI_STRING_ID TooFew = Add(3, u"%H%s%N: Too few arguments.\r\n");
  EFI_STRING_ID InvalidArgument = Add(4, u"%H%s%N: Invalid argument - '%H%s%N'\r\n");
};
inline constexpr Network1Messages Network1Text;
