// Makes a range of memory into a block device, and takes it away again (UEFI 13.17).
#pragma once

#include "uefi/Status.h"

struct EFI_RAM_DISK_PROTOCOL {
  static constexpr EFI_GUID Guid = "AB38A0DF-6873-44A9-87E6-D4EB56148449"_guid;

  EFI_STATUS (*Register)(UINT64 RamDiskBase, UINT64 RamDiskSize, const EFI_GUID* RamDiskType,
                         const EFI_DEVICE_PATH_PROTOCOL* ParentDevicePath, EFI_DEVICE_PATH_PROTOCOL** DevicePath);
  EFI_STATUS (*Unregister)(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);
};
