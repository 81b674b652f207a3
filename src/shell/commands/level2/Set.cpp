// set goes through the shell protocol, which guards the variables that are the shell's own.
#include "shell/commands/level2/Set.h"

namespace {

void ListVariables(const Invocation& Call) {
  for (TextView Name = BoundedView(gShell->GetEnv(nullptr)); !Name.empty(); Name = Name.data() + Name.size() + 1)
    Call.Print(SetText.Variable, Name, QueryShellVariable(Name.data()));
}

void ShowVariable(const Invocation& Call, const CHAR16* Name) {
  if (const CHAR16* const Value = QueryShellVariable(Name))
    Call.Print(SetText.Variable, Name, Value);
  else
    Call.Complain(SetText.NotDefined, Name);
}

}  // namespace

SHELL_STATUS CmdSet(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-d", OPTION_VALUE}, {u"-v"}};
  const Invocation Call(Level2, u"set", kOptions, {.Most = 2});
  if (!Call)
    return Call.Status();

  const bool Volatile = Call.Has(u"-v");
  if (Call.Has(u"-d")) {
    TRY(Call.CheckCount(0, 0));
    const CHAR16* const Name = TRY(Call.CheckedValue(u"-d"));
    if (EFI_ERROR(gShell->SetEnv(Name, u"", Volatile)))
      return Call.Fail(SHELL_DEVICE_ERROR, SetText.CannotDelete, Name);
  } else if (Call.Count() == 0) {
    ListVariables(Call);
  } else if (Call.Count() == 1) {
    ShowVariable(Call, Call[1]);
  } else if (const EFI_STATUS Status = gShell->SetEnv(Call[1], Call[2], Volatile); EFI_ERROR(Status)) {
    return Call.Fail(ToShellStatus(Status), SetText.CannotSet, Call[1]);
  }
  return SHELL_SUCCESS;
}
