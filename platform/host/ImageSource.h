// Fetches the file that a device path names, from wherever LoadImage may look (UEFI 7.4.1).
#pragma once

#include <string>
#include <vector>

#include "lib/base/Result.h"

class Machine;

// Tries a firmware volume, a file system, and then the load-file protocols.
Result<std::vector<UINT8>> FetchImage(Machine& Host, const EFI_DEVICE_PATH_PROTOCOL* Path, bool BootPolicy);

// What to call the image in a report: the firmware volume's name for it, or its file's.
std::string ImageNameOf(const EFI_DEVICE_PATH_PROTOCOL* Path);
