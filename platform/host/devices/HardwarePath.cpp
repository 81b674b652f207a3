// Where the host machine's devices appear to sit.
#include "platform/host/devices/HardwarePath.h"

namespace {

constexpr UINT32 kPciRootBridge = EISA_PNP_ID(0x0A03);
constexpr EFI_DEVICE_PATH_PROTOCOL kEnd{END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, sizeof kEnd};

}  // namespace

// The path begins as a lone end node, and Append inserts in front of that node. So the bytes form
// a terminated path after every step, and the nodes stand in the order of the calls.
HardwarePath::HardwarePath(UINT8 PciDevice, UINT8 PciFunction)
    : mBytes(reinterpret_cast<const char*>(&kEnd), sizeof kEnd) {
  Append(ACPI_HID_DEVICE_PATH{.HID = kPciRootBridge});
  Append(PCI_DEVICE_PATH{.Function = PciFunction, .Device = PciDevice});
}

bool HardwarePath::IsTaken(EFI_BOOT_SERVICES& Boot) const {
  const EFI_DEVICE_PATH_PROTOCOL* Rest = Get();
  EFI_HANDLE Handle;
  // LocateDevicePath moves Rest past the part that a handle's path covers. Only when nothing but
  // the end node remains does some handle have this whole path; otherwise a mere parent was found.
  return !EFI_ERROR(Boot.LocateDevicePath(&Rest->Guid, &Rest, &Handle)) && Rest->Type == END_DEVICE_PATH_TYPE;
}
