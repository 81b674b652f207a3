// Map names such as "HD0a1:", made from a device's place and so the same at every boot with the same hardware.
#pragma once

#include "lib/base/DevicePath.h"

// The distinct hardware paths of all storage devices, sorted. A name's first number is an index into it.
using ConsistentMapTable = Vector<DevicePath>;

Result<ConsistentMapTable> BuildConsistentMapTable();

// EFI_NOT_FOUND for a device that is not in the table.
Result<Text> MakeConsistentMapName(DevicePathView Path, const ConsistentMapTable& Table);
