// The boot option that a machine without any starts out with.
#pragma once

#include "uefi/RuntimeServices.h"

// When there is no "BootOrder", makes one with the Shell as its only option. No other option is overwritten.
EFI_STATUS AddShellOption(EFI_RUNTIME_SERVICES& Runtime);
