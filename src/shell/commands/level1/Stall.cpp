// stall leaves the waiting to the firmware.
#include "shell/commands/level1/Stall.h"

SHELL_STATUS CmdStall(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level1, u"stall", EmptyOptionTable, {.Least = 1, .Most = 1});
  if (!Call)
    return Call.Status();

  // The number is settled before the firmware is called, so a word that gives none ends the
  // command here without a wait.
  const UINT64 Microseconds = TRY(Call.Number(Call[1], kDecimalUnlessPrefixed));
  if (EFI_ERROR(gBS->Stall(Microseconds)))
    return Call.Fail(SHELL_DEVICE_ERROR, StallText.Failed);
  return SHELL_SUCCESS;
}
