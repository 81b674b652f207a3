// help: lists the commands and prints their manual pages.
#pragma once

#include "shell/commands/level3/Level3.h"

CommandFunction CmdHelp;

struct HelpMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Help.man"
  };
  EFI_STRING_ID ParametersConflict = Add(9, u"%H%s%N: Parameters conflict\r\n");
  EFI_STRING_ID NotFound = Add(24, u"No help could be found for command '%B%s%N'.\r\n");
  EFI_STRING_ID Malformed = Add(25, u"The help data for command '%B%s%N' was incorrect format.\r\n");
  EFI_STRING_ID SpecialHeading = Add(26,
                                     u"Character    Description\r\n"
                                     u"---------    ---------------------------------------------- \r\n");
  EFI_STRING_ID SpecialCharacters = Add(27,
                                        u"<newline>    Ends a command line.\r\n"
                                        u"<space>      Ends an argument, if it is not in a quotation.\r\n"
                                        u"#            Starts a comment.\r\n"
                                        u">            Used for output redirection.\r\n"
                                        u"<            Used for input redirection.\r\n"
                                        u"|            Used for pipe command support.\r\n"
                                        u"%            Used to delimit a variable or an argument.\r\n"
                                        u"\"            Used to delimit a quotation.\r\n"
                                        u"^            Prevents the next character from being\r\n"
                                        u"             interpreted as having special meaning, and\r\n"
                                        u"             can be used inside quoted strings.\r\n"
                                        u"*, ?, [, ]   Wildcards to specify multiple similar file names.\r\n");
  EFI_STRING_ID Footer = Add(28,
                             u"%N\r\nHelp usage:help [%Hcmd%N|%Hpattern%N|%Hspecial%N] [%H-usage%N] [%H-verbose%N] "
                             u"[%H-section name%N][%H-b%N]\r\n");
  EFI_STRING_ID Help = AddPage(32, kPage);
};
inline constexpr HelpMessages HelpText;
