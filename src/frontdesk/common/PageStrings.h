// What Frontdesk's pages add to the strings that they build: copies out of other package lists, and paths.
#pragma once

#include "lib/base/DevicePath.h"
#include "lib/hii/PageStrings.h"

// A string of another package list, in each of our languages. Our own string Missing stands in if it is not there.
Result<EFI_STRING_ID> AddStringCopy(PageStrings& Strings, EFI_HII_HANDLE Source, EFI_STRING_ID Id,
                                    EFI_STRING_ID Missing);

// A path as every page shows it.
[[nodiscard]] Text DevicePathToDisplayText(DevicePathView Path);
