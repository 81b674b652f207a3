// Connecting along one device path, and connecting everything.
#include "frontdesk/bootmanager/Connect.h"

#include "frontdesk/bootmanager/Consoles.h"
#include "lib/base/Event.h"
#include "lib/base/Protocol.h"
#include "uefi/DxeServices.h"

namespace {

// Succeeds when another driver was started.
EFI_STATUS DispatchDrivers() {
  const auto* Services = static_cast<const DXE_SERVICES*>(PlatConfigTableLookup(DXE_SERVICES::Guid));
  return Services != nullptr ? Services->Dispatch() : EFI_NOT_FOUND;
}

}  // namespace

Result<EFI_HANDLE> ConnectAlongDevicePath(DevicePathView Path) {
  const bool MayDispatch = RaisedTpl(TPL_HIGH_LEVEL).Previous() == TPL_APPLICATION;
  for (EFI_HANDLE Previous = nullptr;;) {
    const LocatedDevice Nearest = TRY(LocateDevicePath(EFI_DEVICE_PATH_PROTOCOL::Guid, Path));
    if (Nearest.Handle == std::exchange(Previous, Nearest.Handle))
      TRY(MayDispatch ? DispatchDrivers() : EFI_NOT_FOUND);

    // A controller that no driver wants may yet be served by one that is still to be dispatched.
    const EFI_STATUS Status = gBS->ConnectController(Nearest.Handle, nullptr, Nearest.Rest.Raw(), FALSE);
    if (Status != EFI_NOT_FOUND)
      TRY(Status);
    if (Nearest.Rest.empty())
      return Nearest.Handle;
  }
}

EFI_STATUS ConnectEveryHandle() {
  BringUpAllConsoles();
  do {
    if (const auto Handles = LocateAllHandles())
      for (const EFI_HANDLE Handle : *Handles)
        gBS->ConnectController(Handle, nullptr, nullptr, TRUE);
  } while (!EFI_ERROR(DispatchDrivers()));
  return BringUpAllConsoles();
}
