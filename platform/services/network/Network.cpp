// The platform's network services as one image: deferred calls, and the drivers from the adapter up.
#include "lib/net/DeferredCall.h"
#include "lib/net/LayerDriver.h"
#include "platform/services/network/Adapter.h"
#include "platform/services/network/Arp.h"
#include "platform/services/network/DeferredCallQueue.h"
#include "platform/services/network/Dhcp4.h"

namespace {

Owned<DeferredCallQueue> mDeferredCalls;
List<Adapter> mAdapters;

Adapter* FindAdapter(EFI_HANDLE Controller) {
  return mAdapters.Find([Controller](const Adapter& Candidate) { return Candidate.Controller == Controller; });
}

EFI_STATUS AdapterSupported(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
  if (const Adapter* const Running = FindAdapter(Controller))
    return Running->LacksInterfaces() ? EFI_SUCCESS : EFI_ALREADY_STARTED;
  const auto Snp = TRY(OpenedProtocol<EFI_SIMPLE_NETWORK_PROTOCOL>::Open(Controller, This->DriverBindingHandle,
                                                                         Controller, EFI_OPEN_PROTOCOL_BY_DRIVER));
  return Snp->Mode->HwAddressSize == sizeof(EthernetAddress) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS AdapterStop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE Controller, UINTN ChildCount, EFI_HANDLE* Children) {
  Adapter* const Running = FindAdapter(Controller);
  if (Running == nullptr)
    return EFI_DEVICE_ERROR;
  if (ChildCount != 0)
    return Running->RemoveInterfaces({Children, ChildCount});
  TRY(Running->Close());
  mAdapters.Remove(*Running);
  return EFI_SUCCESS;
}

EFI_STATUS AdapterStart(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
  if (Adapter* const Running = FindAdapter(Controller))
    return Running->AddMissingInterfaces();
  const EFI_STATUS Status = mAdapters.Append(TRY(Make<Adapter>(Controller, This->DriverBindingHandle))).Open();
  if (EFI_ERROR(Status))
    AdapterStop(This, Controller, 0, nullptr);
  return Status;
}

EFI_DRIVER_BINDING_PROTOCOL mAdapterDriver{AdapterSupported, AdapterStart, AdapterStop, kNetworkDriverVersion};

// Stopping an adapter stops every layer above it.
EFI_STATUS NetworkImageUnload(EFI_HANDLE ImageHandle) {
  for (const Adapter& Running : mAdapters)
    gBS->DisconnectController(Running.Controller, mAdapterDriver.DriverBindingHandle, nullptr);
  if (!mAdapters.empty())
    return EFI_ACCESS_DENIED;
  TRY(UnloadNetworkDriver(ImageHandle));
  DispatchDeferredCalls();
  mDeferredCalls = {};
  return EFI_SUCCESS;
}

// Lowest first, for U-Boot tries each driver only once, in the order of their handles.
EFI_STATUS InstallDrivers(EFI_HANDLE ImageHandle) {
  TRY(InstallNetworkDriver(mAdapterDriver, ImageHandle));
  TRY(InstallNetworkDriver(LayerDriver<ArpService>::Binding, nullptr));
  TRY(InstallNetworkDriver(LayerDriver<DhcpService>::Binding, nullptr));
  return SetUnloadHandler(NetworkImageUnload);
}

}  // namespace

EFI_STATUS NetworkImageEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  if (LocateProtocol<DeferredCallProtocol>())
    return EFI_ALREADY_STARTED;
  Owned<DeferredCallQueue> Queue = TRY(Make<DeferredCallQueue>());
  TRY(Queue->Install());
  mDeferredCalls = std::move(Queue);
  LocateDeferredCallProtocol();

  const EFI_STATUS Status = InstallDrivers(ImageHandle);
  if (EFI_ERROR(Status))
    NetworkImageUnload(ImageHandle);
  return Status;
}
