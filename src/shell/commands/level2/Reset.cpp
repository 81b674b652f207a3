// reset checks its whole line first, so a refused one leaves no request behind for the next start.
#include "shell/commands/level2/Reset.h"

#include "lib/base/Variable.h"

namespace {

// A firmware that says it has no such stop is reset all the same.
EFI_STATUS RequestFirmwareSetup() {
  const UINT64 Supported = TRY(ReadVariable<UINT64>(u"OsIndicationsSupported", EFI_GLOBAL_VARIABLE));
  if ((Supported & EFI_OS_INDICATIONS_BOOT_TO_FW_UI) == 0)
    return EFI_SUCCESS;
  const UINT64 Requests =
      ReadVariable<UINT64>(u"OsIndications", EFI_GLOBAL_VARIABLE).value_or(0) | EFI_OS_INDICATIONS_BOOT_TO_FW_UI;
  return WriteVariable(u"OsIndications", EFI_GLOBAL_VARIABLE, kVariableNvBsRt, BytesOf(Requests));
}

}  // namespace

SHELL_STATUS CmdReset(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {
      {u"-w", OPTION_VALUE}, {u"-s", OPTION_VALUE}, {u"-c", OPTION_VALUE}, {u"-fwui"}};
  const Invocation Call(Level2, u"reset", kOptions, {.Most = 0});
  if (!Call)
    return Call.Status();

  const bool Warm = Call.Has(u"-w");
  const bool Shutdown = Call.Has(u"-s");
  if (Warm + Shutdown + Call.Has(u"-c") > 1)
    return Call.TooMany();
  if (Call.Has(u"-fwui") && EFI_ERROR(RequestFirmwareSetup()))
    return SHELL_UNSUPPORTED;

  const CHAR16* const Reason = Call.Value(Warm ? u"-w" : Shutdown ? u"-s" : u"-c");
  const UINTN Size = Reason != nullptr ? (TextView(Reason).size() + 1) * sizeof(CHAR16) : 0;
  if (Shutdown)
    Print(u"Reset with %s (%d bytes)", Reason != nullptr ? Reason : u"", Size);
  gRT->ResetSystem(Warm ? EfiResetWarm : Shutdown ? EfiResetShutdown : EfiResetCold, EFI_SUCCESS, Size, Reason);
  return SHELL_SUCCESS;
}
