// The set of commands for files, directories, mappings, variables and the clock, and the messages that its commands
// share.
#pragma once

#include "lib/hii/StringTable.h"
#include "shell/library/Invocation.h"

extern CommandSet Level2;

struct Level2Messages : StringTable {
  EFI_STRING_ID NoMemory = Add(2, u"%H%s%N: Memory is not available.\r\n");
  EFI_STRING_ID TooMany = Add(3, u"%H%s%N: Too many arguments.\r\n");
  EFI_STRING_ID TooFew = Add(4, u"%H%s%N: Too few arguments.\r\n");
  EFI_STRING_ID InvalidArgument = Add(5, u"%H%s%N: Invalid argument - '%H%s%N'\r\n");
  EFI_STRING_ID UnknownFlag = Add(6, u"%H%s%N: Unknown flag - '%H%s%N'\r\n");
  EFI_STRING_ID BadValue = Add(7, u"%H%s%N: Bad value - '%H%s%N' for flag - '%H%s%N'\r\n");
  EFI_STRING_ID MissingValue = Add(9, u"%H%s%N: Missing argument for flag - '%H%s%N'\r\n");
  EFI_STRING_ID AccessDenied = Add(10, u"%H%s%N: Access denied.\r\n");
  EFI_STRING_ID FileError = Add(11, u"%H%s%N: File '%H%s%N' error - %r\r\n");
  EFI_STRING_ID Status = Add(12, u"%H%s%N: Status: %r\r\n");
  EFI_STRING_ID ParametersConflict = Add(13, u"%H%s%N: Parameters conflict.\r\n");
  EFI_STRING_ID FlagsConflict = Add(14, u"%H%s%N: Flags conflict with - '%H%s%N' and '%H%s%N'\r\n");
  EFI_STRING_ID CannotOpen = Add(15, u"%H%s%N: Cannot open file - '%H%s%N'\r\n");
  // Lists close in their owners' destructors, so this is never printed; it keeps the package whole.
  EFI_STRING_ID CannotClose = Add(16, u"%H%s%N: Cannot close file - '%H%s%N'\r\n");
  EFI_STRING_ID AccessError = Add(17, u"%H%s%N: File access error - '%H%s%N'\r\n");
  EFI_STRING_ID FileNotFound = Add(18, u"%H%s%N: File not found - '%H%s%N'\r\n");
  EFI_STRING_ID NewLine = Add(19, u"\r\n");
  EFI_STRING_ID NoCurrentDirectory = Add(20, u"%H%s%N: Current directory not specified.\r\n");
  EFI_STRING_ID DirectoryNotFound = Add(21, u"%H%s%N: Directory not found - '%H%s%N'\r\n");
  EFI_STRING_ID Ok = Add(22, u"- [ok]\r\n");
  EFI_STRING_ID NotDirectory = Add(23, u"%H%s%N: '%H%s%N' is not a directory.\r\n");
  EFI_STRING_ID SfoHeader = Add(25, u"ShellCommand,\"%s\"\r\n");
  EFI_STRING_ID AmbiguousDestination = Add(26, u"%H%s%N: The destination '%H%s%N' is ambiguous.\r\n");
  EFI_STRING_ID UefiFunctionFailed = Add(29, u"%H%s%N: UEFI function '%H%s%N' returned: %r\r\n");
  EFI_STRING_ID AllocationFailed = Add(34, u"%H%s%N: Memory allocation was not successful.\r\n");
  EFI_STRING_ID NoMapping = Add(40, u"%H%s%N: No mapping found.\r\n");
};
inline constexpr Level2Messages Level2Text;
