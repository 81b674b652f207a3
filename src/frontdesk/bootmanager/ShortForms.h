// Expanding the path of a boot option, which may name only a medium, a partition, a file, a URI or a kind of USB
// device, to the full paths of the devices that are present (UEFI 3.1.2).
#pragma once

#include "lib/base/DevicePath.h"
#include "lib/base/Function.h"

// Tells whether it takes the full path, which lasts only for the call.
using FullPathTaker = FunctionRef<bool(DevicePathView)>;

// Offers Take the next full path until it takes one, and tells whether it did. A RAM disk that was downloaded for a
// path is discarded when the path is refused, and is otherwise the taker's to discard.
bool ExpandToNextFullPath(DevicePathView FilePath, FullPathTaker Take);
