// ver prints what the shell's banner does, or a part of it.
#include "shell/commands/level3/Ver.h"

SHELL_STATUS CmdVer(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-s"}, {u"-terse"}, {u"-t"}, {u"-_pa"}};
  const Invocation Call(Level3, u"ver", kOptions, {.Most = 0});
  if (!Call)
    return Call.Status();

  const bool NumberOnly = Call.Has(u"-s");
  const bool Terse = Call.Has(u"-terse") || Call.Has(u"-t");
  if (NumberOnly && Terse)
    return Call.Fail(SHELL_INVALID_PARAMETER, VerText.FlagsConflict, u"-t or -terse", u"-s");

  MoveCursorToLineStart();
  if (NumberOnly)
    Call.Print(VerText.Number, gShell->MajorVersion, gShell->MinorVersion);
  else
    Call.Print(VerText.Shell, kSupportLevelName, gShell->MajorVersion, gShell->MinorVersion);
  if (!NumberOnly && !Terse) {
    Call.Print(VerText.Supplier, kSupplier);
    Call.Print(VerText.Firmware, UefiMajorVersion(), UefiMinorVersion(), gST->FirmwareVendor, gST->FirmwareRevision);
  }
  if (Call.Has(u"-_pa"))
    Print(u"%d\r\n", 8 * sizeof(UINTN));
  return SHELL_SUCCESS;
}
