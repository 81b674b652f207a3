// echo prints through the colour escapes, so a script can use them.
#include "shell/commands/level3/Echo.h"

#include "shell/library/Script.h"

SHELL_STATUS CmdEcho(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-on"}, {u"-off"}};
  const Invocation Call(Level3, u"echo", kOptions, {.SignedNumbers = true});
  if (!Call)
    return Call.Status();

  if (Call.Has(u"-on") || Call.Has(u"-off"))
    EchoEnabled = Call.Has(u"-on");
  else if (Call.Count() == 0)
    Call.Print(EchoEnabled ? EchoText.IsOn : EchoText.IsOff);
  else
    Print(u"%s\r\n", TRY(JoinWords(Call.Arguments())));
  return SHELL_SUCCESS;
}
