// USB devices that a path names by their class or their serial number, wherever they are plugged in.
#pragma once

#include "lib/base/UsbHosts.h"
#include "uefi/protocol/UsbIo.h"

// Whether the device is one that the class or WWID node names.
bool UsbDeviceMatches(EFI_HANDLE Device, DevicePathNode ShortForm);

// Empty when the device has no such string.
Text ReadUsbString(EFI_USB_IO_PROTOCOL& Usb, UINT16 Language, UINT8 Index);
