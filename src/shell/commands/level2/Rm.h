// rm: deletes files and directory trees.
#pragma once

#include "shell/commands/level2/Level2.h"

CommandFunction CmdRm;

// Closes the entry's handle, then deletes the file, or the directory after all that is in it.
SHELL_STATUS DeleteTree(const Invocation& Call, EFI_SHELL_FILE_INFO& Entry, bool Quiet);

struct RmMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Rm.man"
  };
  EFI_STRING_ID RemoveSubtree = Add(115, u"Remove Subtree '%B%s%N' [y/n]?");
  EFI_STRING_ID Deleting = Add(116, u"Deleting '%B%s%N'\r\n");
  EFI_STRING_ID DeleteError = Add(117, u"Delete error: %r\r\n");
  EFI_STRING_ID CannotOpen = Add(118, u"Delete error.  Couldn't open file: %r\r\n");
  EFI_STRING_ID InvalidTarget = Add(119, u"Delete error.  Invalid target '%B%s%N'\r\n");
  EFI_STRING_ID Deleted = Add(120, u"Delete successful.\r\n");
  EFI_STRING_ID ReadOnly = Add(121, u"%H%s%N: '%H%s%N' is read-only\r\n");
  EFI_STRING_ID Help = AddPage(143, kPage);
};
inline constexpr RmMessages RmText;
