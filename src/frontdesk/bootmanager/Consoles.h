// Bringing up the consoles that the console variables name.
#pragma once

#include "uefi/Status.h"

// Connects each instance of "ConIn", "ConOut" or "ErrOut", and removes from the variable those that do not connect.
// EFI_UNSUPPORTED without the variable, EFI_NOT_FOUND when none connects.
EFI_STATUS ConnectConsoleInstances(const CHAR16* Variable);

// Does so for all three, and fills those consoles of the system table that are missing or gone.
// EFI_DEVICE_ERROR when nothing connects.
EFI_STATUS BringUpAllConsoles();
