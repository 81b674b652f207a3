// Finds the package list that a goto to another form set leads to.
#pragma once

#include "lib/base/Text.h"

// The one with that form set whose driver has the device path that PathText names, or any if that is empty. A text that
// is no device path is EFI_INVALID_PARAMETER.
Result<EFI_HII_HANDLE> FindDestination(const EFI_GUID* FormSetGuid, TextView PathText);
