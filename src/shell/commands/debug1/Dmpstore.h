// dmpstore: lists, deletes, saves and loads UEFI variables.
#pragma once

#include "shell/commands/debug1/Debug1.h"

CommandFunction CmdDmpstore;

struct DmpstoreMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Dmpstore.man"
  };
  EFI_STRING_ID Help = AddPage(789, kPage);
  EFI_STRING_ID Saving = Add(760, u"Save variable to file: %H%s%N.\r\n");
  EFI_STRING_ID Loading = Add(761, u"Load and set variables from file: %H%s%N.\r\n");
  EFI_STRING_ID SetFailed = Add(762, u"%H%s%N: Failed to set variable %H%s%N: %r.\r\n");
  EFI_STRING_ID BadFile = Add(763, u"%H%s%N: Incorrect file format.\r\n");
  EFI_STRING_ID Variable = Add(764, u"Variable %H%s%N '%H%g%N:%H%s%N' DataSize = 0x%02x\r\n");
  EFI_STRING_ID NamedVariable = Add(765, u"Variable %H%s%N '%H%s%N:%H%s%N' DataSize = 0x%02x\r\n");
  EFI_STRING_ID Deleted = Add(766, u"Delete variable '%H%g%N:%H%s%N': %r\r\n");
  EFI_STRING_ID NoneFound = Add(767, u"%H%s%N: No matching variables found.\r\n");
  EFI_STRING_ID SfoNoneFound = Add(768, u"VariableInfo,\"\",\"\",\"\",\"\",\"\"\r\n");
  EFI_STRING_ID NoneWithGuidAndName = Add(769, u"%H%s%N: No matching variables found. Guid %g, Name %s\r\n");
  EFI_STRING_ID SfoDeleted = Add(770, u"VariableInfo,\"%s\",\"%g\",\"\",\"\",\"\"\r\n");
  EFI_STRING_ID NoneWithName = Add(771, u"%H%s%N: No matching variables found. Name %s\r\n");
  EFI_STRING_ID SfoNoneWithName = Add(772, u"VariableInfo,\"%s\",\"\",\"\",\"\",\"\"\r\n");
  EFI_STRING_ID NoneWithGuid = Add(773, u"%H%s%N: No matching variables found. Guid %g\r\n");
  EFI_STRING_ID SfoNoneWithGuid = Add(774, u"VariableInfo,\"\",\"%g\",\"\",\"\",\"\"\r\n");
  EFI_STRING_ID SfoVariable = Add(775, u"VariableInfo,\"%s\",\"%g\",\"0x%x\",\"0x%x\",\"%s\"\r\n");
};
inline constexpr DmpstoreMessages DmpstoreText;
