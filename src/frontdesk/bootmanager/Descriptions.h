// The name under which a bootable device is listed.
#pragma once

#include "lib/base/Text.h"

// "UEFI " and the best that can be learnt about the device. It fails only for want of memory.
Result<Text> DescribeBootDevice(EFI_HANDLE Device);
