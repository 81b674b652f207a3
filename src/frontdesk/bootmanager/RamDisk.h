// The RAM disks that a load-file device makes of a disk image that it has downloaded.
#pragma once

#include "lib/base/DevicePath.h"

// Has the device load Size bytes into reserved pages, and gives the path of the RAM disk that it makes of them.
Result<DevicePath> DownloadRamDisk(EFI_HANDLE Loader, DevicePathView FilePath, UINTN Size);

// The path as far as its RAM disk node, if it leads through such a disk.
Result<DevicePath> FindRamDiskPrefix(DevicePathView Path);

// Unregisters the disk and frees its pages.
EFI_STATUS DiscardRamDisk(DevicePathView Disk);
