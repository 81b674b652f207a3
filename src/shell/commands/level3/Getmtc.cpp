// getmtc uses up the count that it prints.
#include "shell/commands/level3/Getmtc.h"

SHELL_STATUS CmdGetmtc(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Level3, u"getmtc", EmptyOptionTable, {.Most = 0});
  if (!Call)
    return Call.Status();

  UINT64 Count = 0;
  if (const EFI_STATUS Status = gBS->GetNextMonotonicCount(&Count); EFI_ERROR(Status))
    return Status == EFI_SECURITY_VIOLATION ? SHELL_SECURITY_VIOLATION : SHELL_DEVICE_ERROR;
  Call.Print(GetmtcText.Count, Count);
  return SHELL_SUCCESS;
}
