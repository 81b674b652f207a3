// Fetching the image that a full path names.
#pragma once

#include "lib/base/DevicePath.h"

// From a firmware volume, a file system or a load-file device.
Result<Buffer> ReadBootFile(DevicePathView FullPath);

// Whether it is an application for this processor, or in EFI byte code.
bool IsBootableImage(ConstByteSpan Image);
