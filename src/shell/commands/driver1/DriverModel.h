// What the commands of this set ask of their arguments and of the driver model.
#pragma once

#include "shell/commands/driver1/Driver1.h"
#include "shell/library/Handles.h"

// The value of "-l", or Default, which also becomes the language of the call's messages. Keep it while they print.
Result<AsciiText> TakeLanguage(Invocation& Call, TextView Default = {});

// The handle that a positional argument numbers; nullptr when there is no such argument. It reports a bad one itself.
Result<EFI_HANDLE> HandleArgument(const Invocation& Call, UINTN Position);

// The one handle that was given, or without it all that Others lists.
HandleList GivenOr(EFI_HANDLE Given, FunctionRef<HandleList()> Others);

// By its drivers' word, or else by its device path.
inline constexpr EFI_SHELL_DEVICE_NAME_FLAGS kBestName =
    EFI_DEVICE_NAME_USE_COMPONENT_NAME | EFI_DEVICE_NAME_USE_DEVICE_PATH;
Owned<CHAR16> DeviceNameOf(EFI_HANDLE Device, const AsciiText& Language, EFI_SHELL_DEVICE_NAME_FLAGS Flags = kBestName);

inline const CHAR16* OrElse(const CHAR16* Name, const CHAR16* Otherwise) { return Name != nullptr ? Name : Otherwise; }

UINTN CountManagedChildren(EFI_HANDLE Driver, const HandleList& Controllers);

// A script learns of a refusal and of a bad request; to it every other failure is SHELL_NOT_FOUND.
SHELL_STATUS ShellStatusOfService(EFI_STATUS Status);
