// shift drops the script's "%0".
#include "shell/commands/level1/Shift.h"

#include "shell/commands/level1/ScriptTags.h"

SHELL_STATUS CmdShift(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level1, u"shift");
  ScriptFileRecord& Script = *TRY(RequireScript(Call.Name()));
  // Two entries are the least that will do: one is dropped, and one must remain to become the new
  // "%0".
  if (Script.Argv.size() < 2)
    return Call.Fail(SHELL_UNSUPPORTED, Level1Text.TooFew);
  Script.Argv.Erase(0);
  return SHELL_SUCCESS;
}
