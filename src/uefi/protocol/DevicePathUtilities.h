// Sizes, copies and joins of device paths (UEFI 10.5). Every path returned is the caller's to free.
#pragma once

#include "uefi/Types.h"

struct EFI_DEVICE_PATH_UTILITIES_PROTOCOL {
  static constexpr EFI_GUID Guid = "0379BE4E-D706-437D-B037-EDB82FB772A4"_guid;

  UINTN (*GetDevicePathSize)(const EFI_DEVICE_PATH_PROTOCOL* Path);
  EFI_DEVICE_PATH_PROTOCOL* (*DuplicateDevicePath)(const EFI_DEVICE_PATH_PROTOCOL* Path);
  EFI_DEVICE_PATH_PROTOCOL* (*AppendDevicePath)(const EFI_DEVICE_PATH_PROTOCOL* First,
                                                const EFI_DEVICE_PATH_PROTOCOL* Second);
  EFI_DEVICE_PATH_PROTOCOL* (*AppendDeviceNode)(const EFI_DEVICE_PATH_PROTOCOL* Path,
                                                const EFI_DEVICE_PATH_PROTOCOL* Node);
  EFI_DEVICE_PATH_PROTOCOL* (*AppendDevicePathInstance)(const EFI_DEVICE_PATH_PROTOCOL* Path,
                                                        const EFI_DEVICE_PATH_PROTOCOL* Instance);
  EFI_DEVICE_PATH_PROTOCOL* (*GetNextDevicePathInstance)(const EFI_DEVICE_PATH_PROTOCOL** Path, UINTN* InstanceSize);
  BOOLEAN (*IsDevicePathMultiInstance)(const EFI_DEVICE_PATH_PROTOCOL* Path);
  EFI_DEVICE_PATH_PROTOCOL* (*CreateDeviceNode)(UINT8 NodeType, UINT8 NodeSubType, UINT16 NodeLength);
};
static_assert(sizeof(EFI_DEVICE_PATH_UTILITIES_PROTOCOL) == 64);
