// The set of diagnostic commands and the editors, and the messages that its commands share.
#pragma once

#include "lib/hii/StringTable.h"
#include "shell/library/Invocation.h"

extern CommandSet Debug1;

// The value of "-guid": a GUID in registry form, its 36 characters and nothing after them. Nothing when the option is
// not given; a value that is no GUID is named as an invalid argument.
Result<std::optional<EFI_GUID>> GuidOption(const Invocation& Call);

struct Debug1Messages : StringTable {
  EFI_STRING_ID UnknownFlag = Add(522, u"%H%s%N: Unknown flag - '%H%s%N'\r\n");
  EFI_STRING_ID BadValue = Add(523, u"%H%s%N: Bad value - '%H%s%N' for flag - '%H%s%N'\r\n");
  EFI_STRING_ID DuplicateFlag = Add(524, u"%H%s%N: Duplicate flag - '%H%s%N'\r\n");
  EFI_STRING_ID MissingValue = Add(525, u"%H%s%N: Missing argument for flag - '%H%s%N'\r\n");
  EFI_STRING_ID TooFew = Add(526, u"%H%s%N: Too few arguments.\r\n");
  EFI_STRING_ID TooMany = Add(527, u"%H%s%N: Too many arguments.\r\n");
  EFI_STRING_ID NoRootBridge = Add(528, u"%H%s%N: Protocol - PciRootBridgeIo not found.\r\n");
  EFI_STRING_ID InvalidArgument = Add(530, u"%H%s%N: Invalid argument - '%H%s%N'\r\n");
  EFI_STRING_ID NotHexadecimal = Add(531, u"%H%s%N: Invalid parameter - '%H%s%N'. Must be hexadecimal.\r\n");
  EFI_STRING_ID FlagsConflict = Add(532, u"%H%s%N: Flags conflict with - '%H%s%N' and '%H%s%N'\r\n");
  EFI_STRING_ID AllocationFailed = Add(533, u"%H%s%N: Memory allocation was not successful.\r\n");
  EFI_STRING_ID CannotOpen = Add(535, u"%H%s%N: Cannot open file - '%H%s%N'\r\n");
  EFI_STRING_ID CannotDelete = Add(536, u"%H%s%N: Cannot delete file - '%H%s%N'\r\n");
  EFI_STRING_ID IsDirectory = Add(538, u"%H%s%N: The file '%H%s%N' is a directory.\r\n");
  EFI_STRING_ID SfoHeader = Add(539, u"ShellCommand,\"%s\"\r\n");
  EFI_STRING_ID FileNotFound = Add(541, u"%H%s%N: File not found - '%H%s%N'\r\n");
  EFI_STRING_ID NoDirectories = Add(542, u"%H%s%N: Directories are not permitted - '%H%s%N'\r\n");
  EFI_STRING_ID FileNotSpecified = Add(544, u"%H%s%N: File not specified\r\n");
  EFI_STRING_ID WriteError = Add(545, u"%H%s%N: Write file error - '%H%s%N'\r\n");
  EFI_STRING_ID ReadError = Add(546, u"%H%s%N: Read file error - '%H%s%N'\r\n");
  EFI_STRING_ID VolumeFull = Add(547, u"%H%s%N: The volume is full\r\n");
};
inline constexpr Debug1Messages Debug1Text;
