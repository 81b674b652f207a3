// The three device path protocols, over the base library's operations.
#pragma once

#include "uefi/protocol/DevicePathFromText.h"
#include "uefi/protocol/DevicePathToText.h"
#include "uefi/protocol/DevicePathUtilities.h"

extern const EFI_DEVICE_PATH_UTILITIES_PROTOCOL kDevicePathUtilities;
extern const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL kDevicePathToText;
extern const EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL kDevicePathFromText;
