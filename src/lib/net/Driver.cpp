// The driver-model chores of the network drivers.
#include "lib/net/Driver.h"

#include "uefi/protocol/ComponentName.h"

namespace {

Result<EFI_SERVICE_BINDING_PROTOCOL*> OpenServiceBinding(EFI_HANDLE Controller, EFI_HANDLE Image,
                                                         const EFI_GUID& Guid) {
  void* Interface = nullptr;
  TRY(gBS->OpenProtocol(Controller, &Guid, &Interface, Image, Controller, EFI_OPEN_PROTOCOL_GET_PROTOCOL));
  return static_cast<EFI_SERVICE_BINDING_PROTOCOL*>(Interface);
}

void UninstallIfPresent(EFI_HANDLE Handle, const EFI_GUID& Guid) {
  if (const auto Interface = HandleProtocol<void>(Handle, Guid))
    gBS->UninstallProtocolInterface(Handle, &Guid, *Interface);
}

}  // namespace

EFI_STATUS InstallNetworkDriver(EFI_DRIVER_BINDING_PROTOCOL& Binding, EFI_HANDLE Handle) {
  Binding.ImageHandle = gImageHandle;
  Binding.DriverBindingHandle = Handle;
  return gBS->InstallProtocolInterface(&Binding.DriverBindingHandle, &Binding.Guid, EFI_NATIVE_INTERFACE, &Binding);
}

EFI_STATUS UnloadNetworkDriver(EFI_HANDLE ImageHandle) {
  const Vector<EFI_HANDLE> Handles = TRY(LocateAllHandles());
  for (const EFI_HANDLE Driver : Handles) {
    const auto Binding = HandleProtocol<EFI_DRIVER_BINDING_PROTOCOL>(Driver);
    if (!Binding || (*Binding)->ImageHandle != ImageHandle)
      continue;
    for (const EFI_HANDLE Controller : Handles)
      gBS->DisconnectController(Controller, (*Binding)->DriverBindingHandle, nullptr);
    UninstallIfPresent(Driver, EFI_DRIVER_BINDING_PROTOCOL::Guid);
    UninstallIfPresent(Driver, EFI_COMPONENT_NAME_PROTOCOL::Guid);
    UninstallIfPresent(Driver, EFI_COMPONENT_NAME2_PROTOCOL::Guid);
  }
  return EFI_SUCCESS;
}

EFI_HANDLE FindOpeningController(EFI_HANDLE Handle, const EFI_GUID& ProtocolGuid) {
  const auto Openers = OpenersOfProtocol(Handle, ProtocolGuid);
  if (!Openers)
    return nullptr;
  for (const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& Opener : *Openers) {
    if (Opener.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER)
      return Opener.ControllerHandle;
  }
  return nullptr;
}

Result<EFI_HANDLE> CreateChildThroughServiceBinding(EFI_HANDLE Controller, EFI_HANDLE Image,
                                                    const EFI_GUID& ServiceBindingGuid) {
  EFI_SERVICE_BINDING_PROTOCOL* const Service = TRY(OpenServiceBinding(Controller, Image, ServiceBindingGuid));
  EFI_HANDLE Child = nullptr;
  TRY(Service->CreateChild(Service, &Child));
  return Child;
}

EFI_STATUS DestroyChildThroughServiceBinding(EFI_HANDLE Controller, EFI_HANDLE Image,
                                             const EFI_GUID& ServiceBindingGuid, EFI_HANDLE ChildHandle) {
  EFI_SERVICE_BINDING_PROTOCOL* const Service = TRY(OpenServiceBinding(Controller, Image, ServiceBindingGuid));
  return Service->DestroyChild(Service, ChildHandle);
}
