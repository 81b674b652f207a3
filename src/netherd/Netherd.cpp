// Netherd, the IPv4 driver: its entry point and its driver binding.
#include "lib/base/Debug.h"
#include "lib/hii/Hii.h"
#include "lib/net/DeferredCall.h"
#include "netherd/IpSec.h"
#include "netherd/Service.h"

namespace {

EFI_STATUS Ip4Supported(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
  for (const EFI_GUID* const Needed :
       {&EFI_MANAGED_NETWORK_PROTOCOL::ServiceBindingGuid, &EFI_ARP_PROTOCOL::ServiceBindingGuid})
    TRY(gBS->OpenProtocol(Controller, Needed, nullptr, This->DriverBindingHandle, Controller,
                          EFI_OPEN_PROTOCOL_TEST_PROTOCOL));
  return EFI_SUCCESS;
}

EFI_STATUS Ip4Start(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
  if (HasProtocol(Controller, EFI_IP4_PROTOCOL::ServiceBindingGuid))
    return EFI_ALREADY_STARTED;
  LocateDeferredCallProtocol();
  Owned<Ip4ServiceContext> Service = TRY(Make<Ip4ServiceContext>(This->DriverBindingHandle, Controller));
  TRY(Service->Open());
  static_cast<void>(Service.Release());  // Stop finds it through its service binding.
  return EFI_SUCCESS;
}

EFI_HANDLE FindNetworkController(EFI_HANDLE LowerChild) {
  for (const EFI_GUID* const Lower :
       {&EFI_MANAGED_NETWORK_PROTOCOL::Guid, &EFI_ARP_PROTOCOL::Guid, &EFI_DHCP4_PROTOCOL::Guid}) {
    if (const EFI_HANDLE Controller = FindOpeningController(LowerChild, *Lower))
      return Controller;
  }
  return nullptr;
}

// The driver is stopped on the children that it uses of the layers below. It can do without those of DHCP and ARP.
EFI_STATUS Ip4Stop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE LowerChild, UINTN ChildCount, EFI_HANDLE* Children) {
  const EFI_HANDLE Controller = FindNetworkController(LowerChild);
  if (Controller == nullptr)
    return EFI_SUCCESS;
  Ip4ServiceContext* const Service = Ip4ServiceContext::On(Controller).value_or(nullptr);
  if (Service == nullptr)
    return EFI_DEVICE_ERROR;

  if (LowerChild == Service->Config2.Dhcp.ChildHandle()) {
    Service->Config2.Dhcp.ReleaseDhcp4Child();
    return EFI_SUCCESS;
  }
  if (ChildCount != 0)
    return Service->DestroyChildren({Children, ChildCount});
  if (LowerChild == Service->DefaultInterface->ArpHandle()) {
    const RaisedTpl Lock(TPL_CALLBACK);
    return Service->ResetDefaultInterface();
  }
  if (!Service->Children.empty())
    return EFI_DEVICE_ERROR;
  TRY(Service->UninstallProtocols());
  Owned<Ip4ServiceContext>(Service).Reset();
  return EFI_SUCCESS;
}

EFI_DRIVER_BINDING_PROTOCOL mDriverBinding{Ip4Supported, Ip4Start, Ip4Stop, kNetworkDriverVersion};

// A service that would not stop still has timers that lead into this image.
EFI_STATUS Ip4Unload(EFI_HANDLE ImageHandle) {
  TRY(UnloadNetworkDriver(ImageHandle));
  if (Config2Context::AnyExists()) {
    TRY(InstallNetworkDriver(mDriverBinding, ImageHandle));
    return EFI_ACCESS_DENIED;
  }
  StopWatchingForIpSec();
  ReclaimDeliveries();
  ReclaimSentFrames();
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS Ip4ImageEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  LocateHiiServices();
  LocateDeferredCallProtocol();
  TRY(SetUnloadHandler(Ip4Unload));
  TRY(WatchForIpSec());
  ASSERT_EFI_ERROR(InstallNetworkDriver(mDriverBinding, ImageHandle));
  return EFI_SUCCESS;
}
