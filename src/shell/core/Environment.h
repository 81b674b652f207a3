// The shell's environment variables: UEFI variables, with a copy in memory from which they are read.
#pragma once

#include "lib/base/Text.h"

inline constexpr EFI_GUID kShellVariableGuid = "158DEF5A-F656-419C-B027-7A3192C079D2"_guid;

struct ShellVariableNode {
  Text Key;
  Text Value;
  UINT32 Attributes = 0;
};
using ShellVariables = Vector<ShellVariableNode>;

// Writes a variable whatever attributes it had. A failure leaves it as it was.
EFI_STATUS ReplaceVariable(const CHAR16* Name, const EFI_GUID& Vendor, UINT32 Attributes, ConstByteSpan Data);

// The copy in memory: the store's order at the last load, then the names added since.
const ShellVariables& KnownShellVariables();

// Asks the store for a name that the copy lacks. The node is good until the next change to any variable.
const ShellVariableNode* FindShellVariable(const CHAR16* Name);

// Protected names are written too. No value deletes the variable; a failure leaves the earlier value in place.
EFI_STATUS WriteShellVariable(const CHAR16* Name, TextView Value, bool Volatile);

// A missing variable counts as volatile.
Result<bool> IsVariableVolatile(const CHAR16* Name);

// Puts back into the store what this shell says of itself ("cwd", "nonesting" and the like) where an image that it
// started has left something else. A nested shell publishes its own, which this one would otherwise take up the next
// time it reads the store again.
void ReclaimOwnVariables();

// Bring the copy up to date with the store.
EFI_STATUS ReloadShellVariables();
void FreeShellVariables();

// Runs Work with a null-terminated array of "name=value" texts in place of the environment, which is then put back.
// Pairs may be nullptr, for the environment as it is.
EFI_STATUS WithEnvironment(const CHAR16* const* Pairs, FunctionRef<EFI_STATUS()> Work);

const CHAR16* ShellProtoGetEnv(const CHAR16* Name);
const CHAR16* ShellProtoGetEnvEx(const CHAR16* Name, UINT32* Attributes);
EFI_STATUS ShellProtoSetEnv(const CHAR16* Name, const CHAR16* Value, BOOLEAN Volatile);
