// A shell command that a driver offers (UEFI Shell 2.4).
#pragma once

#include "uefi/SystemTable.h"
#include "uefi/protocol/Shell.h"

struct EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL {
  static constexpr EFI_GUID Guid = "3C7200E9-005F-4EA4-87DE-A3DFAC8A27C3"_guid;

  const CHAR16* CommandName;
  SHELL_STATUS (*Handler)(EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* This, EFI_SYSTEM_TABLE* SystemTable,
                          EFI_SHELL_PARAMETERS_PROTOCOL* ShellParameters, EFI_SHELL_PROTOCOL* Shell);
  CHAR16* (*GetHelp)(EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* This, const CHAR8* Language);
};
static_assert(sizeof(EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL) == 24);
