// edit: a full-screen editor for ASCII and UCS-2 text files.
#pragma once

#include "shell/commands/debug1/Debug1.h"

CommandFunction CmdEdit;

struct EditMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Edit.man"
  };
  EFI_STRING_ID TitleBarFailed = Add(2, u"%EMainEditor init failed on TitleBar init\r\n%N");
  EFI_STRING_ID MainMenuFailed = Add(3, u"%EMainEditor init was not successful on MainMenu init\r\n%N");
  EFI_STRING_ID StatusBarFailed = Add(4, u"%EMainEditor init was not successful on StatusBar init\r\n%N");
  EFI_STRING_ID FileBufferFailed = Add(5, u"%EMainEditor init was not successful on FileBuffer init\r\n%N");
  EFI_STRING_ID CleanupFailed = Add(6, u"FileBuffer cleanup was not successful\r\n");

  // The menu, in the order of the function keys.
  EFI_STRING_ID GoToLine = Add(8, u"Go To Line");
  EFI_STRING_ID SaveFile = Add(9, u"Save File");
  EFI_STRING_ID Exit = Add(10, u"Exit");
  EFI_STRING_ID Search = Add(11, u"Search");
  EFI_STRING_ID SearchReplace = Add(12, u"Search/Replace");
  EFI_STRING_ID CutLine = Add(13, u"Cut Line");
  EFI_STRING_ID PasteLine = Add(14, u"Paste Line");
  EFI_STRING_ID OpenFile = Add(15, u"Open File");
  EFI_STRING_ID FileType = Add(16, u"File Type");

  // The help screen.
  EFI_STRING_ID HelpTitle = Add(28, u"                    Text Editor Help");
  EFI_STRING_ID HelpBlank = Add(29, u" ");
  EFI_STRING_ID HelpHeading = Add(30, u"Control Key   Function Key   Command");
  EFI_STRING_ID HelpRule = Add(31, u"----------------------------------------------------------");
  EFI_STRING_ID HelpGoToLine = Add(32, u"Ctrl-G        F1             Go To Line");
  EFI_STRING_ID HelpSaveFile = Add(33, u"Ctrl-S        F2             Save File");
  EFI_STRING_ID HelpExit = Add(34, u"Ctrl-Q        F3             Exit");
  EFI_STRING_ID HelpSearch = Add(35, u"Ctrl-F        F4             Search");
  EFI_STRING_ID HelpSearchReplace = Add(36, u"Ctrl-R        F5             Search/Replace");
  EFI_STRING_ID HelpCutLine = Add(37, u"Ctrl-K        F6             Cut Line");
  EFI_STRING_ID HelpPasteLine = Add(38, u"Ctrl-U        F7             Paste Line");
  EFI_STRING_ID HelpOpenFile = Add(39, u"Ctrl-O        F8             Open File");
  EFI_STRING_ID HelpFileType = Add(40, u"Ctrl-T        F9             File Type");
  EFI_STRING_ID HelpLeave = Add(41, u"Use Ctrl-W to exit this help");

  EFI_STRING_ID StartFailed = Add(42, u"%Hedit%N: Initialization was not successful\r\n");
  EFI_STRING_ID Failed = Add(43, u"%Hedit%N: %s\r\n");
  EFI_STRING_ID UnknownError = Add(44, u"%Hedit%N: Unknown Editor Error\r\n");
  EFI_STRING_ID Help = AddPage(791, kPage);
};
inline constexpr EditMessages EditText;
