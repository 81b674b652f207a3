// The sets of built-in commands, and the register in which the shell looks up commands and built-in aliases.
#pragma once

#include "lib/base/Text.h"
#include "uefi/protocol/ShellDynamicCommand.h"

inline constexpr UINT32 kShellSupportLevel = 3;
inline constexpr const CHAR16* kSupportLevelName = u"Interactive";
inline constexpr const CHAR16* kSupplier = u"Brimwick";

using CommandFunction = SHELL_STATUS(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);

// For a row whose command leaves "lasterror" alone.
inline constexpr bool kKeepsLastError = false;

struct CommandRow {
  const CHAR16* CommandString;
  CommandFunction* CommandHandler;
  EFI_STRING_ID HelpStringId;
  UINT8 RequiredLevel;
  bool AffectsLastError = true;
};

struct BuiltinAliasEntry {
  const CHAR16* Alias;
  const CHAR16* CommandString;
};

// How a set words the complaints that all commands make; one without words of its own for an unknown option or a
// missing value calls it an invalid argument.
struct ArgumentMessages {
  EFI_STRING_ID UnknownFlag;
  EFI_STRING_ID TooFew;
  EFI_STRING_ID TooMany;
  EFI_STRING_ID InvalidArgument;
  EFI_STRING_ID MissingValue;
};

struct CommandSet {
  EFI_GUID PackageListGuid;
  ConstByteSpan Strings;
  const CHAR16* ManFileName;
  const CHAR16* ProfileName = u"";
  ArgumentMessages Complaints;
  std::span<const CommandRow> Commands;
  std::span<const BuiltinAliasEntry> Aliases;
  EFI_HII_HANDLE HiiHandle = nullptr;  // While the set is registered.
};

struct BuiltinCommandEntry : CommandRow {
  const CommandSet* Set;
};

// Publishes the set's strings and registers its commands and aliases. A name that is taken already, by a built-in or a
// dynamic command, is left out, and so is a command above the shell's level.
EFI_STATUS RegisterCommandSet(CommandSet& Set);

// Withdraws the strings of every set and empties the register.
void UnregisterCommandSets();

// Both in collation order.
std::span<const BuiltinCommandEntry> BuiltinCommands();
std::span<const BuiltinAliasEntry> BuiltinAliases();

// As ";Driver1;Debug1;", or empty.
const Text& GetProfileList();

// These two give nullptr for an unknown name.
const BuiltinCommandEntry* LookupBuiltinCommand(const CHAR16* CommandString);
EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* LookupDynamicCommand(const CHAR16* CommandString);

bool IsRegisteredCommand(const CHAR16* CommandString);

// Whether the name is a built-in alias or the command that one stands for.
bool IsBuiltinAlias(const CHAR16* Name);
