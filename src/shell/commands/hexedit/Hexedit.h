// hexedit: a full-screen editor of the bytes of a file, of blocks of a disk, or of memory.
#pragma once

#include "shell/commands/debug1/Debug1.h"

// Declares hexedit's entry point and the table of texts that it prints or draws. Each text is
// registered under a fixed number and leaves its string id in a member, and the manual page is
// embedded from Hexedit.man in the same way. The single constexpr object at the end makes the ids
// compile-time constants, which lets Hexedit.cpp build its constexpr key tables from them.
CommandFunction CmdHexedit;

struct HexeditMessages : StringTable {
  // #embed adds no terminating zero, so the array holds the bytes of the page and nothing more.
  static constexpr char kPage[] = {
#embed "Hexedit.man"
  };
  // %E switches the shell's output to the error colour and %N back to normal. This text also
  // reports a screen size that can't be read.
  EFI_STRING_ID TitleBarFailed = Add(45, u"%EMainEditor init failed on TitleBar init\r\n%N");
  EFI_STRING_ID MenuFailed = Add(46, u"%EMainEditor init failed on MainMenu init\r\n%N");
  EFI_STRING_ID StatusBarFailed = Add(47, u"%EMainEditor init failed on StatusBar init\r\n%N");
  EFI_STRING_ID BufferFailed = Add(48, u"%EMainEditor init failed on BufferImage init\r\n%N");
  EFI_STRING_ID CleanupFailed = Add(50, u"BufferImage cleanup failed\r\n");

  // The names of the menu's rows, which is not drawn: the rows give the order of the function keys.
  EFI_STRING_ID GoToOffset = Add(51, u"Go To Offset");
  EFI_STRING_ID SaveBuffer = Add(52, u"Save Buffer");
  EFI_STRING_ID Exit = Add(53, u"Exit");
  EFI_STRING_ID SelectStart = Add(54, u"Select Start");
  EFI_STRING_ID SelectEnd = Add(55, u"Select End");
  EFI_STRING_ID Cut = Add(56, u"Cut");
  EFI_STRING_ID Paste = Add(57, u"Paste");
  EFI_STRING_ID OpenFile = Add(58, u"Open File");
  EFI_STRING_ID OpenDisk = Add(59, u"Open Disk");
  EFI_STRING_ID OpenMemory = Add(60, u"Open Memory");

  EFI_STRING_ID HelpTitle = Add(61, u"                         UEFI Hex Editor Help");
  EFI_STRING_ID HelpBlank = Add(62, u" ");
  EFI_STRING_ID HelpHeading = Add(63, u"Control Key   Function Key   Command");
  EFI_STRING_ID HelpRule = Add(64, u"------------------------------------------------------------------------------");
  // These lines repeat by hand what kControlKeys and the row order of kMenuRows define, so a
  // changed key must be changed here too.
  EFI_STRING_ID HelpGoTo = Add(65, u"Ctrl-G        F1             Go To Offset");
  EFI_STRING_ID HelpSave = Add(66, u"Ctrl-S        F2             Save Buffer");
  EFI_STRING_ID HelpExit = Add(67, u"Ctrl-Q        F3             Exit");
  EFI_STRING_ID HelpSelectStart = Add(68, u"Ctrl-T        F4             Select Start");
  EFI_STRING_ID HelpSelectEnd = Add(69, u"Ctrl-D        F5             Select End");
  EFI_STRING_ID HelpCut = Add(70, u"Ctrl-X        F6             Cut");
  EFI_STRING_ID HelpPaste = Add(71, u"Ctrl-V        F7             Paste");
  EFI_STRING_ID HelpOpenFile = Add(72, u"Ctrl-O        F8             Open File");
  EFI_STRING_ID HelpOpenDisk = Add(73, u"Ctrl-I        F9             Open Disk");
  EFI_STRING_ID HelpOpenMemory = Add(74, u"Ctrl-M        F10            Open Memory");
  EFI_STRING_ID HelpLeave = Add(75, u"Use Ctrl-W to exit this help");

  EFI_STRING_ID InitFailed = Add(76, u"%Hhexedit%N: Initialization failed\r\n");
  EFI_STRING_ID UnknownError = Add(77, u"%Hhexedit%N: Unknown editor error\r\n");
  // Call.Fail supplies the command's name for the %s.
  EFI_STRING_ID NoCurrentDirectory = Add(537, u"%H%s%N: Current directory not specified.\r\n");
  EFI_STRING_ID Help = AddPage(792, kPage);
};
inline constexpr HexeditMessages HexeditText;
