// A console is connected by its device path, so that nothing else on its bus is started with it.
#include "shell/commands/driver1/Consoles.h"

#include "lib/base/DevicePath.h"
#include "lib/base/Protocol.h"
#include "lib/base/UsbHosts.h"
#include "lib/base/Variable.h"
#include "uefi/protocol/PciRootBridgeIo.h"

namespace {

// Such a path says what the device is and not where, so every host controller is asked for it.
Result<bool> ConnectUsbShortForm(DevicePathView Path) {
  for (const EFI_HANDLE Bridge : TRY(LocateHandles(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL::Guid)))
    gBS->ConnectController(Bridge, nullptr, nullptr, FALSE);
  return !EFI_ERROR(ConnectUsbHostControllers(Path));
}

// Each connection must bring forth a handle that lies further along the path.
bool ConnectWholePath(DevicePathView Path) {
  for (UINTN Left = MAX_UINTN; Left != 0;) {
    const Result<LocatedDevice> Nearest = LocateDevicePath(EFI_DEVICE_PATH_PROTOCOL::Guid, Path);
    if (!Nearest || Nearest->Rest.NodeBytes().size() >= Left ||
        EFI_ERROR(gBS->ConnectController(Nearest->Handle, nullptr, Nearest->Rest.Raw(), FALSE)))
      return false;
    Left = Nearest->Rest.NodeBytes().size();
  }
  return true;
}

EFI_STATUS ConnectConsoleVariable(const CHAR16* Name) {
  const Buffer Stored = TRY(PlatGlobalVariableReadAlloc(Name));
  bool Connected = false;
  for (DevicePathView Rest = TRY(DevicePathView::FromBytes(Stored)); !Rest.empty();) {
    const DevicePath Instance = TRY(PlatDevicePathNextInstance(Rest));
    // A machine without PCI has no such keyboard, and still has the serial port that is listed after it.
    Connected |=
        IsUsbShortForm(Instance.First()) ? ConnectUsbShortForm(Instance).value_or(false) : ConnectWholePath(Instance);
  }
  return Connected ? EFI_SUCCESS : EFI_NOT_FOUND;
}

}  // namespace

bool ConnectConsoles() {
  bool All = true;
  for (const CHAR16* const Name : {u"ConInDev", u"ConOutDev", u"ErrOutDev", u"ErrOut", u"ConIn", u"ConOut"})
    All &= !EFI_ERROR(ConnectConsoleVariable(Name));
  return All;
}
