// The driver binding of a service that stands on one child of a lower layer's service binding.
#pragma once

#include "lib/net/ServiceBinding.h"

// Beside being a ServiceBinding, the Service names the protocol `Lower` and has Open(Controller, Driver), which
// opens its child of that BY_DRIVER, LowerHandle() and Close().
template <class Service>
struct LayerDriver {
  using Lower = Service::Lower;

  struct Instance final : Service {
    InstalledProtocol Installed;
  };

  static EFI_STATUS Supported(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
    if (HasProtocol(Controller, Service::Binding::Guid))
      return EFI_ALREADY_STARTED;
    return HasProtocol(Controller, Lower::ServiceBindingGuid) ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }

  static EFI_STATUS Start(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
    Owned<Instance> New = TRY(Make<Instance>());
    TRY(New->Open(Controller, This->DriverBindingHandle));
    New->SetParent(This->DriverBindingHandle, New->LowerHandle(), Lower::Guid);
    New->Installed = TRY(InstalledProtocol::Install<typename Service::Binding>(Controller, New.Get()));
    static_cast<void>(New.Release());  // Stop finds it through its protocol.
    return EFI_SUCCESS;
  }

  static EFI_STATUS Stop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE LowerChild, UINTN ChildCount, EFI_HANDLE* Children) {
    const EFI_HANDLE Controller = FindOpeningController(LowerChild, Lower::Guid);
    if (Controller == nullptr)
      return EFI_SUCCESS;
    auto* const Running = static_cast<Instance*>(TRY(Service::On(Controller)));
    if (ChildCount != 0)
      return Running->DestroyChildren({Children, ChildCount});
    TRY(Running->DestroyAllChildren());
    TRY(Running->Installed.Uninstall());
    Owned<Instance>(Running)->Close();
    return EFI_SUCCESS;
  }

  static inline EFI_DRIVER_BINDING_PROTOCOL Binding{Supported, Start, Stop, kNetworkDriverVersion};
};
