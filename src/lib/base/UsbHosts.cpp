// Finding the USB host controllers by their PCI class, and connecting them.
#include "lib/base/UsbHosts.h"

#include "lib/base/Protocol.h"
#include "uefi/protocol/PciIo.h"

bool IsUsbHostController(EFI_HANDLE Handle) {
  constexpr UINT32 kClassCodeOffset = 9;
  constexpr UINT8 kSerialBusClass = 0x0C, kUsbSubClass = 0x03;
  struct {
    UINT8 Interface, SubClass, BaseClass;
  } Code{};
  const auto Function = HandleProtocol<EFI_PCI_IO_PROTOCOL>(Handle);
  return Function &&
         !EFI_ERROR((*Function)->Pci.Read(*Function, EfiPciIoWidthUint8, kClassCodeOffset, sizeof Code, &Code)) &&
         Code.BaseClass == kSerialBusClass && Code.SubClass == kUsbSubClass;
}

EFI_STATUS ConnectUsbHostControllers(DevicePathView ShortForm) {
  bool AnyConnected = false;
  for (const EFI_HANDLE Function : TRY(LocateHandles(EFI_PCI_IO_PROTOCOL::Guid)))
    if (IsUsbHostController(Function))
      AnyConnected |= !EFI_ERROR(gBS->ConnectController(Function, nullptr, ShortForm.Raw(), FALSE));
  return AnyConnected ? EFI_SUCCESS : EFI_NOT_FOUND;
}
