// Diskreach, the iSCSI initiator: its entry point, its driver binding and its unload. Start runs once for each
// network port with a TCPv4 service and logs in to the target that the port's settings name.
#include "diskreach/BootFirmwareTable.h"
#include "diskreach/IscsiPort.h"
#include "lib/hii/Hii.h"
#include "uefi/DevicePath.h"
#include "uefi/protocol/Dhcp4.h"

namespace {

EFI_STATUS IscsiSupported(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE Controller,
                          const EFI_DEVICE_PATH_PROTOCOL* RemainingDevicePath) {
  if (HasProtocol(Controller, IscsiPortContext::kMarkerGuid))
    return EFI_ALREADY_STARTED;
  if (!HasProtocol(Controller, EFI_TCP4_PROTOCOL::ServiceBindingGuid))
    return EFI_UNSUPPORTED;
  if (RemainingDevicePath != nullptr && !DevicePathView(RemainingDevicePath).Find<ISCSI_DEVICE_PATH>())
    return EFI_UNSUPPORTED;

  // A port without settings is still taken, so that it shows in the form.
  const auto Port = ReadPortIdentity(Controller);
  if (!Port)
    return EFI_SUCCESS;
  const auto Settings = ReadPortSettings(*Port);
  if (!Settings)
    return EFI_SUCCESS;
  if (Settings->Enabled && Settings->InitiatorByDhcp &&
      !HasProtocol(Controller, EFI_DHCP4_PROTOCOL::ServiceBindingGuid))
    return EFI_UNSUPPORTED;
  return EFI_SUCCESS;
}

// A port that has been marked stays until Stop, also when it could not log in.
EFI_STATUS IscsiStart(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
  if (HasProtocol(Controller, IscsiPortContext::kMarkerGuid))
    return EFI_ALREADY_STARTED;
  Owned<IscsiPortContext> New = TRY(Make<IscsiPortContext>(This->DriverBindingHandle, Controller));
  TRY(New->Open());
  IscsiPortContext& Port = *New.Release();
  if (const EFI_STATUS Status = Port.Connect(); EFI_ERROR(Status)) {
    TearDownSession(Port.Session);
    return Status;
  }
  InstallBootFirmwareTable();
  // No controller leads to the child through the opens of its children, so the child is connected here: its
  // logical unit becomes a disk as soon as the port has logged in.
  if (const EFI_HANDLE Child = Port.PassThruChild(); Child != nullptr && Port.Session.State == SessionState::LoggedIn)
    gBS->ConnectController(Child, nullptr, nullptr, TRUE);
  return EFI_SUCCESS;
}

// Stop is called on a TCPv4 child that the driver holds open, its port's own or its connection's.
EFI_STATUS IscsiStop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE Handle, UINTN ChildCount, EFI_HANDLE* Children) {
  const EFI_HANDLE Controller = FindOpeningController(Handle, EFI_TCP4_PROTOCOL::Guid);
  IscsiPortContext* const Port = Controller != nullptr ? IscsiPortContext::OnController(Controller) : nullptr;
  if (Port == nullptr)
    return EFI_DEVICE_ERROR;
  if (ChildCount != 0) {
    for (const EFI_HANDLE Child : std::span(Children, ChildCount))
      TRY(Port->ReleaseChild(Child));
    return EFI_SUCCESS;
  }
  TRY(Port->Close());
  Owned(Port).Reset();
  return EFI_SUCCESS;
}

EFI_DRIVER_BINDING_PROTOCOL mDriverBinding{IscsiSupported, IscsiStart, IscsiStop, kNetworkDriverVersion};

// Whether this driver holds the TCPv4 protocol on Handle open, as it does on the children that it uses.
bool DriverUses(EFI_HANDLE Handle) {
  const auto Openers = OpenersOfProtocol(Handle, EFI_TCP4_PROTOCOL::Guid);
  return Openers && std::ranges::any_of(*Openers, [](const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& Opener) {
           return Opener.AgentHandle == mDriverBinding.DriverBindingHandle &&
                  (Opener.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) != 0;
         });
}

EFI_STATUS IscsiImageUnload(EFI_HANDLE ImageHandle) {
  if (const auto Handles = LocateHandles(EFI_TCP4_PROTOCOL::Guid)) {
    // Stopping one port takes its connection's child away too, so each handle is asked afresh.
    for (const EFI_HANDLE Handle : *Handles)
      if (DriverUses(Handle))
        TRY(gBS->DisconnectController(Handle, mDriverBinding.DriverBindingHandle, nullptr));
  }
  TRY(WithdrawIscsiForm());
  TRY(gBS->UninstallProtocolInterface(ImageHandle, &EFI_DRIVER_BINDING_PROTOCOL::Guid, &mDriverBinding));
  return gBS->UninstallProtocolInterface(ImageHandle, &EFI_ISCSI_INITIATOR_NAME_PROTOCOL::Guid, &gIscsiInitiatorName);
}

}  // namespace

EFI_STATUS IscsiImageEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  LocateHiiServices();
  TRY(SetUnloadHandler(IscsiImageUnload));
  // There is one initiator, so there is one instance of the driver.
  if (LocateProtocol<EFI_ISCSI_INITIATOR_NAME_PROTOCOL>())
    return EFI_ACCESS_DENIED;

  TRY(InstallNetworkDriver(mDriverBinding, ImageHandle));
  EFI_HANDLE Handle = ImageHandle;
  EFI_STATUS Status = gBS->InstallProtocolInterface(&Handle, &EFI_ISCSI_INITIATOR_NAME_PROTOCOL::Guid,
                                                    EFI_NATIVE_INTERFACE, &gIscsiInitiatorName);
  if (!EFI_ERROR(Status) && EFI_ERROR(Status = PublishIscsiForm(ImageHandle)))
    gBS->UninstallProtocolInterface(ImageHandle, &EFI_ISCSI_INITIATOR_NAME_PROTOCOL::Guid, &gIscsiInitiatorName);
  if (EFI_ERROR(Status))
    gBS->UninstallProtocolInterface(ImageHandle, &EFI_DRIVER_BINDING_PROTOCOL::Guid, &mDriverBinding);
  return Status;
}
