// Device paths of several instances, as the console variables and the partition cache hold them.
#pragma once

#include "lib/base/DevicePath.h"

// A variable that is not a well-formed path is EFI_INVALID_PARAMETER.
Result<DevicePath> ReadPathVariable(const CHAR16* Name, const EFI_GUID& Vendor);

// Each instance as a path of its own. Empty ones are left out.
Result<Vector<DevicePath>> SplitInstances(DevicePathView Multiple);

// Whether an instance equals Single.
bool PathInstanceMatches(DevicePathView Multiple, DevicePathView Single);

// Without the instances that begin with Single, or that Single begins with.
Result<DevicePath> StripMatchingInstances(DevicePathView Multiple, DevicePathView Single);
