// USB devices that a path names by their class or their serial number, wherever they are plugged in.
#pragma once

#include "lib/base/DevicePath.h"
#include "uefi/protocol/UsbIo.h"

inline bool IsUsbShortForm(DevicePathNode Node) {
  return Node.Is<USB_CLASS_DEVICE_PATH>() || Node.Is<USB_WWID_DEVICE_PATH>();
}

// Has every host controller look for the device. EFI_NOT_FOUND when none connects.
EFI_STATUS ConnectUsbHostControllers(DevicePathView ShortForm);

// Whether the device is one that the class or WWID node names.
bool UsbDeviceMatches(EFI_HANDLE Device, DevicePathNode ShortForm);

// Empty when the device has no such string.
Text ReadUsbString(EFI_USB_IO_PROTOCOL& Usb, UINT16 Language, UINT8 Index);
