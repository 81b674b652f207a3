// if, else and endif: a script's branches.
#pragma once

#include "shell/commands/level1/Level1.h"

// Declares the three commands of a script's branch and one table for their messages and manual
// pages, which Condition.cpp uses as well for malformed tests.
CommandFunction CmdIf;
CommandFunction CmdElse;
CommandFunction CmdEndif;

struct IfMessages : StringTable {
  static constexpr char kIfPage[] = {
#embed "If.man"
  };
  static constexpr char kElsePage[] = {
#embed "Else.man"
  };
  static constexpr char kEndifPage[] = {
#embed "Endif.man"
  };
  EFI_STRING_ID TextAfterThen = Add(9, u"%H%s%N: Then cannot be followed by anything\r\n");
  // Call.Fail fills the first %s with the command's name, so the caller passes only the word for
  // the second.
  EFI_STRING_ID BadSyntaxAfter = Add(10, u"%H%s%N: Syntax after '%H%s%N' is incorrect\r\n");
  EFI_STRING_ID BadSyntaxIn = Add(11, u"Syntax after analyzing %s\r\n");
  EFI_STRING_ID NoOperator = Add(13, u"Binary operator not found first in '%H%s%N'\r\n");
  EFI_STRING_ID TextAfterComparison = Add(14, u"Syntax after %s\r\n");
  EFI_STRING_ID IfHelp = AddPage(21, kIfPage);
  EFI_STRING_ID ElseHelp = AddPage(23, kElsePage);
  EFI_STRING_ID EndifHelp = AddPage(20, kEndifPage);
};
inline constexpr IfMessages IfText;
