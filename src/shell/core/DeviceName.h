// The best name that can be had for a device: from its drivers, from those of its parents, or its device path.
#pragma once

#include "uefi/protocol/Shell.h"

EFI_STATUS ShellProtoGetDeviceName(EFI_HANDLE DeviceHandle, EFI_SHELL_DEVICE_NAME_FLAGS Flags, const CHAR8* Language,
                                   CHAR16** BestDeviceName);
