// "HDDP": the full paths of the partitions booted from lately, so that finding one again need not connect everything.
#pragma once

#include "lib/base/DevicePath.h"

// The most recent first. A variable that is malformed is deleted, and one that cannot be read is an empty cache.
Result<Vector<DevicePath>> ReadPartitionCache();

// Stores the cache with this path at its front.
EFI_STATUS RememberPartitionPath(std::span<const DevicePath> Cache, DevicePathView Partition);

// Whether the path's first hard-drive node names the same partition, wherever that now starts and ends.
bool SameHardDriveNode(DevicePathView Path, const HARDDRIVE_DEVICE_PATH& Wanted);
