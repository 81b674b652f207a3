// alias goes through the shell protocol, which guards the built-in aliases.
#include "shell/commands/level3/Alias.h"

namespace {

// Without an Alias, Command names the alias to delete.
SHELL_STATUS StoreAlias(const Invocation& Call, const CHAR16* Command, const CHAR16* Alias, bool Volatile) {
  const EFI_STATUS Status = gShell->SetAlias(Command, Alias, /*Replace=*/Alias == nullptr, Volatile);
  if (Status == EFI_ACCESS_DENIED)
    return Call.Fail(SHELL_ACCESS_DENIED, AliasText.AccessDenied);
  if (Status == EFI_NOT_FOUND)
    return Call.Fail(SHELL_NOT_FOUND, AliasText.DoesNotExist, Command);
  return EFI_ERROR(Status) ? Call.Fail(SHELL_DEVICE_ERROR, Level3Text.Status, Status) : SHELL_SUCCESS;
}

SHELL_STATUS ShowOneAlias(const Invocation& Call, const CHAR16* Alias) {
  BOOLEAN Volatile = FALSE;
  const CHAR16* const Command = gShell->GetAlias(Alias, &Volatile);
  if (Command == nullptr)
    return Call.InvalidArgument(Alias);
  Call.Print(AliasText.Entry, Volatile && !IsBuiltinAlias(Alias) ? u'*' : u' ', Alias, Command);
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdAlias(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {{u"-v"}, {u"-d", OPTION_VALUE}};
  const Invocation Call(Level3, u"alias", kOptions, {.Most = 2});
  if (!Call)
    return Call.Status();

  const bool Volatile = Call.Has(u"-v");
  if (Call.Has(u"-d")) {
    if (Volatile || Call.Count() != 0)
      return Call.TooMany();
    return Call.Value(u"-d") != nullptr ? StoreAlias(Call, Call.Value(u"-d"), nullptr, false) : Call.TooFew();
  }
  if (Call.Count() == 2)
    return StoreAlias(Call, TRY(Text(WithoutEnclosingQuotes(Call[2]))).CStr(), Call[1], Volatile);
  if (Volatile)
    return Call.TooFew();
  if (Call.Count() == 1)
    return ShowOneAlias(Call, Call[1]);
  for (TextView Names = BoundedView(gShell->GetAlias(nullptr, nullptr)); !Names.empty();)
    ShowOneAlias(Call, TRY(Text(TakeUntil(Names, u';'))).CStr());
  return SHELL_SUCCESS;
}
