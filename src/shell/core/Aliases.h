// Aliases: UEFI variables that are named by the alias in lower case and hold the command.
#pragma once

#include "lib/base/Text.h"

inline constexpr EFI_GUID kShellAliasGuid = "0053D9D6-2659-4599-A26B-EF4536E631A9"_guid;

Result<Text> ReadAliasVariable(TextView Alias, UINT32* Attributes = nullptr);
EFI_STATUS WriteAliasVariable(const CHAR16* Command, TextView Alias, bool Volatile);

const CHAR16* ShellProtoGetAlias(const CHAR16* Alias, BOOLEAN* Volatile);
EFI_STATUS ShellProtoSetAlias(const CHAR16* Command, const CHAR16* Alias, BOOLEAN Replace, BOOLEAN Volatile);
