// exit only posts the request; the script runner or the prompt loop acts on it.
#include "shell/commands/level1/Exit.h"

#include "shell/library/Script.h"

SHELL_STATUS CmdExit(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"/b"}};
  const Invocation Call(Level1, u"exit", kOptions);
  if (!Call)
    return Call.Status();

  const UINT64 Code = Call.Count() > 0 ? TRY(Call.Number(Call[1], kDecimalUnlessPrefixed)) : 0;
  RequestExit(/*ScriptOnly=*/gShell->BatchIsActive() && Call.Has(u"/b"), Code);
  return SHELL_SUCCESS;
}
