// The device path that a text stands for (UEFI 10.6.5), which the caller frees.
#pragma once

#include "uefi/Types.h"

struct EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL {
  static constexpr EFI_GUID Guid = "05C99A21-C70F-4AD2-8A5F-35DF3343F51E"_guid;

  EFI_DEVICE_PATH_PROTOCOL* (*ConvertTextToDeviceNode)(const CHAR16* Node);
  EFI_DEVICE_PATH_PROTOCOL* (*ConvertTextToDevicePath)(const CHAR16* Path);
};
static_assert(sizeof(EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL) == 16);
