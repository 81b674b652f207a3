// Starting applications, and the shell protocol's Execute.
#pragma once

#include "lib/base/DevicePath.h"

// Environment is nullptr or a null-terminated array of "name=value" texts. The result tells whether the image could be
// started, and ImageStatus what it returned. One that is no application is refused with a message, success, and an
// ImageStatus of EFI_UNSUPPORTED.
EFI_STATUS StartImageFromDevicePath(EFI_HANDLE ParentImageHandle, DevicePathView Path, TextView CommandLine,
                                    const CHAR16* const* Environment, EFI_STATUS& ImageStatus);

EFI_STATUS ShellProtoExecute(const EFI_HANDLE* ParentImageHandle, const CHAR16* CommandLine,
                             const CHAR16* const* Environment, EFI_STATUS* StatusCode);
