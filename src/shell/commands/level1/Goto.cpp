// goto makes the label the active line; the runner passes over it and goes on.
#include "shell/commands/level1/Goto.h"

#include "shell/commands/level1/ScriptTags.h"

SHELL_STATUS CmdGoto(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  ScriptFileRecord& Script = *TRY(RequireScript(u"Goto"));
  const Invocation Call(Level1, u"goto", EmptyOptionTable, {.Least = 1, .Most = 1});
  if (!Call)
    return Call.Status();

  const Text Tag = TRY(Format(u":%s", Call[1]));
  const auto Label = FindLabel(Script, Tag.CStr());
  if (!Label)
    return NoMatching(Tag.CStr(), u"Goto", SHELL_NOT_FOUND);
  Script.ActiveLine = *Label;
  return SHELL_SUCCESS;
}
