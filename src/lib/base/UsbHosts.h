// A USB device that a path names by its class or its serial number, and not by where it is plugged in, is found by
// asking every USB host controller for it.
#pragma once

#include "lib/base/DevicePath.h"

inline bool IsUsbShortForm(DevicePathNode Node) {
  return Node.Is<USB_CLASS_DEVICE_PATH>() || Node.Is<USB_WWID_DEVICE_PATH>();
}

// Whether the handle is a PCI function of the USB host controller class.
bool IsUsbHostController(EFI_HANDLE Handle);

// Has every host controller look for the device. EFI_NOT_FOUND when none connects.
EFI_STATUS ConnectUsbHostControllers(DevicePathView ShortForm);
