// What a shell does once it is set up: the file named on its command line or else startup.nsh, and then the prompt.
#pragma once

#include "uefi/Status.h"

// Returns when an exit is requested, or when there is to be no prompt.
EFI_STATUS RunSession();
