// The version of UEFI that a driver was written for (UEFI 11.8).
#pragma once

#include "uefi/Types.h"

struct EFI_DRIVER_SUPPORTED_EFI_VERSION_PROTOCOL {
  static constexpr EFI_GUID Guid = "5C198761-16A8-4E69-972C-89D67954F81D"_guid;

  UINT32 Length;
  UINT32 FirmwareVersion;
};
static_assert(sizeof(EFI_DRIVER_SUPPORTED_EFI_VERSION_PROTOCOL) == 8);
