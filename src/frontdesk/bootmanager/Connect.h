// Connecting controllers to their drivers.
#pragma once

#include "lib/base/DevicePath.h"

// Connects just the controllers on the way to the device, and gives the last of them.
Result<EFI_HANDLE> ConnectAlongDevicePath(DevicePathView Path);

// Connects everything, the consoles first and last, and gives the status of that last bring-up.
EFI_STATUS ConnectEveryHandle();
