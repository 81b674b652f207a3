// Reading, listing and changing aliases.
#include "shell/core/Aliases.h"

#include "lib/base/Strings.h"
#include "lib/base/Variable.h"
#include "shell/core/Environment.h"
#include "shell/core/ShellState.h"
#include "shell/library/Registry.h"

namespace {

Text VariableNameOf(TextView Alias) {
  Text Name(Alias);
  for (CHAR16& Character : Name)
    Character = ToLower(Character);
  return Name;
}

Result<Text> ListAliases() {
  Text Names;
  VariableWalk Walk;
  for (EFI_STATUS Status; (Status = Walk.Next()) != EFI_NOT_FOUND;) {
    TRY(Status);
    if (Walk.Vendor() == kShellAliasGuid)
      Names.Append(Walk.Name()).Append(u';');
  }
  return Names;
}

}  // namespace

Result<Text> ReadAliasVariable(TextView Alias, UINT32* Attributes) {
  const Text Name = TRY(VariableNameOf(Alias));
  return Checked(TextFromBytes(TRY(PlatVariableReadAlloc(Name.CStr(), kShellAliasGuid, Attributes))));
}

EFI_STATUS WriteAliasVariable(const CHAR16* Command, TextView Alias, bool Volatile) {
  const Text Name = TRY(VariableNameOf(Alias));
  const Text Value = TRY(Text(Command));
  return ReplaceVariable(Name.CStr(), kShellAliasGuid, Volatile ? kVariableBs : kVariableNvBs,
                         Value.BytesWithTerminator());
}

const CHAR16* ShellProtoGetAlias(const CHAR16* Alias, BOOLEAN* Volatile) {
  UINT32 Attributes = 0;
  auto Answer = Alias == nullptr ? ListAliases() : ReadAliasVariable(Alias, &Attributes);
  if (!Answer)
    return nullptr;
  if (Alias != nullptr && Volatile != nullptr)
    *Volatile = (Attributes & EFI_VARIABLE_NON_VOLATILE) == 0;
  return KeepUntilCommandEnds(*std::move(Answer));
}

// Without an Alias, Command names the alias to delete.
EFI_STATUS ShellProtoSetAlias(const CHAR16* Command, const CHAR16* Alias, BOOLEAN Replace, BOOLEAN Volatile) {
  const CHAR16* const Name = Alias != nullptr ? Alias : Command;
  if (Name != nullptr && IsBuiltinAlias(Name))
    return EFI_ACCESS_DENIED;
  if (Command == nullptr || *Command == 0)
    return EFI_INVALID_PARAMETER;
  if (Alias == nullptr)
    return DeleteVariable(TRY(VariableNameOf(Command)).CStr(), kShellAliasGuid);
  if (!Replace && ReadAliasVariable(Alias))
    return EFI_ACCESS_DENIED;
  return WriteAliasVariable(Command, Alias, Volatile);
}
