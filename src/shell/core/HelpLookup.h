// Finds a command's manual page: with the built-in commands, the dynamic ones, in a ".man" file or in its image.
#pragma once

#include "uefi/Status.h"

// Sections is a list of names separated by commas, or nullptr for all. The caller frees *HelpText.
EFI_STATUS ExtractManualPage(const CHAR16* ManFileName, const CHAR16* Command, const CHAR16* Sections,
                             CHAR16** HelpText);
