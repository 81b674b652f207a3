// Tagmaster, which gives every controller that can carry VLANs a form for them: its entry point and driver binding.
#include "lib/base/Debug.h"
#include "lib/net/Driver.h"
#include "tagmaster/VlanForm.h"

namespace {

EFI_STATUS VlanSupported(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
  return StatusOf(OpenedProtocol<EFI_VLAN_CONFIG_PROTOCOL>::Open(Controller, This->DriverBindingHandle, Controller,
                                                                 EFI_OPEN_PROTOCOL_BY_DRIVER));
}

EFI_STATUS VlanStart(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
  if (HasProtocol(Controller, VlanFormContext::Guid))
    return EFI_ALREADY_STARTED;
  Owned<VlanFormContext> Context = TRY(Make<VlanFormContext>(This->DriverBindingHandle, Controller));
  TRY(Context->Open());
  static_cast<void>(Context.Release());  // Stop finds it through its marker.
  return EFI_SUCCESS;
}

EFI_STATUS VlanStop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE Controller, UINTN ChildCount, EFI_HANDLE* Children) {
  VlanFormContext* const Context = TRY(HandleProtocol<VlanFormContext>(Controller));
  ASSERT(Context->Signature == VlanFormContext::kSignature);
  if (ChildCount != 0)
    return ChildCount == 1 && Children[0] == Context->DriverHandle() ? Context->RemoveVlanForm() : EFI_DEVICE_ERROR;
  TRY(Context->Marker.Uninstall());
  Owned(Context).Reset();
  return EFI_SUCCESS;
}

EFI_DRIVER_BINDING_PROTOCOL mDriverBinding{VlanSupported, VlanStart, VlanStop, kNetworkDriverVersion};

}  // namespace

EFI_STATUS VlanImageEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  LocateHiiServices();
  TRY(SetUnloadHandler(UnloadNetworkDriver));
  return InstallNetworkDriver(mDriverBinding, ImageHandle);
}
