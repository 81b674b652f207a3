// The set of commands that inspect and drive the driver model, and the messages that its commands share.
#pragma once

#include "lib/hii/StringTable.h"
#include "shell/library/Invocation.h"

extern CommandSet Driver1;

struct Driver1Messages : StringTable {
  EFI_STRING_ID UnknownFlag = Add(2, u"%H%s%N: Unknown flag - '%H%s%N'\r\n");
  EFI_STRING_ID BadValue = Add(3, u"%H%s%N: Bad value - '%H%s%N' for flag - '%H%s%N'\r\n");
  EFI_STRING_ID InvalidArgument = Add(4, u"%H%s%N: Invalid argument - '%H%s%N'\r\n");
  EFI_STRING_ID TooFew = Add(5, u"%H%s%N: Too few arguments\r\n");
  EFI_STRING_ID TooMany = Add(6, u"%H%s%N: Too many arguments\r\n");
  EFI_STRING_ID HandleNotFound = Add(7, u"%H%s%N: Handle - '%H%s%N' not found\r\n");
  EFI_STRING_ID FlagsConflict = Add(8, u"%H%s%N: Flags conflict with - '%H%s%N' and '%H%s%N'\r\n");
  EFI_STRING_ID MissingValue = Add(9, u"%H%s%N: Missing argument for flag - '%H%s%N'\r\n");
  EFI_STRING_ID WrongKindOfHandle = Add(10, u"%H%s%N: Handle [%H%02x%N] is not a valid %s\r\n");
  EFI_STRING_ID ProtocolRequired = Add(12, u"%H%s%N: The protocol '%H%s%N' is required and not found (%g)\r\n");
  EFI_STRING_ID SfoHeader = Add(20, u"ShellCommand,\"%s\"\r\n");
  EFI_STRING_ID ResultForHandle = Add(24, u"%H%s%N - Handle [%H%02x%N] Result %r.\r\n");
  EFI_STRING_ID ResultForThreeHandles = Add(25, u"%H%s%N - (%H%02x%N,%H%02x%N,%H%02x%N) Result %r.\r\n");
};
inline constexpr Driver1Messages Driver1Text;
