// The small steps that several commands of this set share.
#include "shell/commands/driver1/DriverModel.h"

Result<AsciiText> TakeLanguage(Invocation& Call, TextView Default) {
  const CHAR16* const Given = TRY(Call.CheckedValue(u"-l"));
  AsciiText Language = TRY(PlatStrToAscii(Given != nullptr ? Given : Default));
  Call.SetLanguage(Language.CStr());
  return Language;
}

Result<EFI_HANDLE> HandleArgument(const Invocation& Call, UINTN Position) {
  if (Call[Position] == nullptr)
    return nullptr;
  if (const EFI_HANDLE Handle = LookupHandleByText(Call[Position]))
    return Handle;
  return Call.Fail(SHELL_INVALID_PARAMETER, Driver1Text.HandleNotFound, Call[Position]);
}

HandleList GivenOr(EFI_HANDLE Given, FunctionRef<HandleList()> Others) {
  return Given != nullptr ? HandleList::CopyOf({&Given, 1}).value_or(HandleList()) : Others();
}

Owned<CHAR16> DeviceNameOf(EFI_HANDLE Device, const AsciiText& Language, EFI_SHELL_DEVICE_NAME_FLAGS Flags) {
  Owned<CHAR16> Name;
  gShell->GetDeviceName(Device, Flags, Language.CStr(), Name.Out());
  return Name;
}

UINTN CountManagedChildren(EFI_HANDLE Driver, const HandleList& Controllers) {
  UINTN Count = 0;
  for (const EFI_HANDLE Controller : Controllers)
    Count += ListManagedChildren(Driver, Controller).size();
  return Count;
}

SHELL_STATUS ShellStatusOfService(EFI_STATUS Status) {
  if (!EFI_ERROR(Status))
    return SHELL_SUCCESS;
  return Status == EFI_SECURITY_VIOLATION || Status == EFI_INVALID_PARAMETER ? ToShellStatus(Status) : SHELL_NOT_FOUND;
}
