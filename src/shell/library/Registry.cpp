// The register of commands, aliases and profiles. Its entries point into the sets' constant tables.
#include "shell/library/Registry.h"

#include "lib/base/Protocol.h"
#include "lib/hii/Hii.h"
#include "shell/library/Collation.h"

namespace {

constinit struct {
  Vector<PublishedPackageList> Packages;
  Vector<BuiltinCommandEntry> Commands;
  Vector<BuiltinAliasEntry> Aliases;
  Text ProfileList;
} mRegister;

// Where Name stands among the sorted entries, or would stand.
template <class Entry>
UINTN PlaceOf(const CHAR16* Name, const Vector<Entry>& Entries, auto Key) {
  const auto Before = [&](const Entry& Candidate) { return CompareNames(Candidate.*Key, Name) < 0; };
  return std::partition_point(Entries.begin(), Entries.end(), Before) - Entries.begin();
}

EFI_STATUS AddProfile(TextView Profile) {
  Text& List = mRegister.ProfileList;
  if (!List.View().contains(Profile))
    List.Append(List.empty() ? u";" : u"").Append(Profile).Append(u';');
  return List.Status();
}

EFI_STATUS RegisterBuiltinCommand(const CommandRow& Row, const CommandSet& Set) {
  if (Row.RequiredLevel > kShellSupportLevel)
    return EFI_UNSUPPORTED;
  if (IsRegisteredCommand(Row.CommandString))
    return EFI_ALREADY_STARTED;
  const UINTN Place = PlaceOf(Row.CommandString, mRegister.Commands, &CommandRow::CommandString);
  TRY(mRegister.Commands.Insert(Place, {Row, &Set}));
  return AddProfile(Set.ProfileName);
}

EFI_STATUS RegisterBuiltinAlias(const BuiltinAliasEntry& Row) {
  return mRegister.Aliases.Insert(PlaceOf(Row.Alias, mRegister.Aliases, &BuiltinAliasEntry::Alias), Row);
}

}  // namespace

EFI_STATUS RegisterCommandSet(CommandSet& Set) {
  TRY(mRegister.Packages.Append(TRY(PublishPackageList(Set.PackageListGuid, gImageHandle, {Set.Strings}))));
  Set.HiiHandle = mRegister.Packages.back();
  for (const CommandRow& Row : Set.Commands)
    RegisterBuiltinCommand(Row, Set);
  for (const BuiltinAliasEntry& Row : Set.Aliases)
    RegisterBuiltinAlias(Row);
  return EFI_SUCCESS;
}

void UnregisterCommandSets() { mRegister = {}; }

std::span<const BuiltinCommandEntry> BuiltinCommands() { return mRegister.Commands; }

std::span<const BuiltinAliasEntry> BuiltinAliases() { return mRegister.Aliases; }

const Text& GetProfileList() { return mRegister.ProfileList; }

const BuiltinCommandEntry* LookupBuiltinCommand(const CHAR16* CommandString) {
  const auto& Commands = mRegister.Commands;
  const UINTN Place = PlaceOf(CommandString, Commands, &CommandRow::CommandString);
  return Place < Commands.size() && SameName(Commands[Place].CommandString, CommandString) ? &Commands[Place] : nullptr;
}

EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* LookupDynamicCommand(const CHAR16* CommandString) {
  const auto Handles = LocateHandles(EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL::Guid);
  if (!Handles)
    return nullptr;
  for (const EFI_HANDLE Handle : *Handles) {
    auto* const Command = HandleProtocol<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>(Handle).value_or(nullptr);
    if (Command != nullptr && Command->CommandName != nullptr && SameName(Command->CommandName, CommandString))
      return Command;
  }
  return nullptr;
}

bool IsRegisteredCommand(const CHAR16* CommandString) {
  return LookupBuiltinCommand(CommandString) != nullptr || LookupDynamicCommand(CommandString) != nullptr;
}

bool IsBuiltinAlias(const CHAR16* Name) {
  return std::ranges::any_of(mRegister.Aliases, [Name](const BuiltinAliasEntry& Entry) {
    return SameName(Name, Entry.CommandString) || SameName(Name, Entry.Alias);
  });
}
