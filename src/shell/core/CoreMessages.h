// The interpreter's own messages. Their package is ShellInfoObject.ShellHiiHandle.
#pragma once

#include "lib/hii/StringTable.h"

struct CoreMessages : StringTable {
  EFI_STRING_ID DirectoryPrompt = Add(2, u"%E%s\\> %N");
  EFI_STRING_ID BadArgument = Add(3, u"The argument '%B%s%N' is incorrect.\r\n");
  EFI_STRING_ID ShellPrompt = Add(4, u"%EShell> %N");
  EFI_STRING_ID Countdown =
      Add(5, u"%NPress %HESC%N in %d seconds to skip %Estartup.nsh%N or any other key to continue.");
  EFI_STRING_ID PressEnter = Add(6, u"%NPress ENTER to continue:%E");
  EFI_STRING_ID PressEnterOrQuit = Add(7, u"%NPress ENTER to continue or 'Q' break:%E");
  EFI_STRING_ID NotRecognized =
      Add(8, u"%N'%E%s%N' is not recognized as an internal or external command, operable program, or script file.\r\n");
  EFI_STRING_ID NewLine = Add(9, u"\r\n");
  EFI_STRING_ID CommandError = Add(10, u"%NCommand Error Status: %r\r\n");
  EFI_STRING_ID ScriptError = Add(11, u"%NScript Error Status: %r (line number %d)\r\n");
  EFI_STRING_ID InvalidMapping = Add(12, u"%N'%B%s%N' is not a valid mapping.\r\n");
  EFI_STRING_ID InvalidPipe = Add(13, u"Invalid use of pipe (%B|%N).\r\n");
  EFI_STRING_ID CannotRedirect = Add(14, u"Unable to redirect file.\r\n");
  EFI_STRING_ID RedundantRedirection = Add(15, u"Redundant redirection specified.\r\n");
  EFI_STRING_ID ShellVersion = Add(16, u"UEFI %s Shell v%d.%d\r\n");
  EFI_STRING_ID Supplier = Add(17, u"%s\r\n");
  EFI_STRING_ID FirmwareVersion = Add(18, u"UEFI v%d.%02d (%s, 0x%08x)\r\n");
  EFI_STRING_ID NoInputEx = Add(19, u"No SimpleTextInputEx was found. CTRL-based features are not usable.\r\n");
  EFI_STRING_ID NotAnApplication = Add(20, u"The image is not an application.\r\n");
};
inline constexpr CoreMessages CoreText;
