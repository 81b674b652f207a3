// The platform's SCSI disk driver: on each extended SCSI pass-thru, a block device for every disk that it reaches.
#include "lib/base/Protocol.h"
#include "platform/services/storage/ScsiDisk.h"
#include "uefi/protocol/DriverBinding.h"

namespace {

struct Channel : Pinned {
  EFI_HANDLE Controller;
  OpenedProtocol<EFI_EXT_SCSI_PASS_THRU_PROTOCOL> PassThru;
  List<ScsiDisk> Disks;
  LIST_ENTRY Link{};
};

List<Channel> mChannels;

Channel* FindChannel(EFI_HANDLE Controller) {
  return mChannels.Find([Controller](const Channel& Candidate) { return Candidate.Controller == Controller; });
}

EFI_STATUS ScsiDiskSupported(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller,
                             const EFI_DEVICE_PATH_PROTOCOL*) {
  if (FindChannel(Controller) != nullptr)
    return EFI_ALREADY_STARTED;
  return StatusOf(OpenedProtocol<EFI_EXT_SCSI_PASS_THRU_PROTOCOL>::Open(Controller, This->DriverBindingHandle,
                                                                        Controller, EFI_OPEN_PROTOCOL_BY_DRIVER));
}

// A unit that does not answer as a disk is passed over; the others each get a handle.
EFI_STATUS AddDisks(Channel& Running, EFI_HANDLE Driver) {
  EFI_EXT_SCSI_PASS_THRU_PROTOCOL& PassThru = *Running.PassThru.Get();
  UINT8 Target[TARGET_MAX_BYTES];
  PlatMemFill(Target, sizeof(Target), 0xFF);
  UINT64 Lun = 0;
  // A pass-thru that never says there are no more is stopped at a bound.
  constexpr UINTN kMostUnits = 4096;
  for (UINTN Unit = 0; Unit < kMostUnits; ++Unit) {
    UINT8* Next = Target;
    if (EFI_ERROR(PassThru.GetNextTargetLun(&PassThru, &Next, &Lun)))
      break;
    Owned<ScsiDisk> Disk = TRY(Make<ScsiDisk>(PassThru, Target, Lun));
    if (EFI_ERROR(Disk->Probe()))
      continue;
    ScsiDisk& Added = Running.Disks.Append(std::move(Disk));
    if (EFI_ERROR(Added.Publish(Running.Controller, Driver)) && !EFI_ERROR(Added.Withdraw()))
      Running.Disks.Remove(Added);
  }
  return EFI_SUCCESS;
}

EFI_STATUS ScsiDiskStop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE Controller, UINTN ChildCount, EFI_HANDLE* Children) {
  Channel* const Running = FindChannel(Controller);
  if (Running == nullptr)
    return EFI_DEVICE_ERROR;
  const std::span<EFI_HANDLE> Chosen(Children, ChildCount);
  for (ScsiDisk& Disk : Running->Disks) {
    if (ChildCount != 0 && std::ranges::find(Chosen, Disk.Handle()) == Chosen.end())
      continue;
    TRY(Disk.Withdraw());
    Running->Disks.Remove(Disk);
  }
  if (ChildCount == 0)
    mChannels.Remove(*Running);
  return EFI_SUCCESS;
}

EFI_STATUS ScsiDiskStart(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
  Owned<Channel> New = TRY(Make<Channel>());
  New->Controller = Controller;
  New->PassThru = TRY(OpenedProtocol<EFI_EXT_SCSI_PASS_THRU_PROTOCOL>::Open(Controller, This->DriverBindingHandle,
                                                                            Controller, EFI_OPEN_PROTOCOL_BY_DRIVER));
  const EFI_STATUS Status = AddDisks(mChannels.Append(std::move(New)), This->DriverBindingHandle);
  if (EFI_ERROR(Status))
    ScsiDiskStop(This, Controller, 0, nullptr);
  return Status;
}

EFI_DRIVER_BINDING_PROTOCOL mBinding{ScsiDiskSupported, ScsiDiskStart, ScsiDiskStop, 0x10};

EFI_STATUS ScsiDiskUnload(EFI_HANDLE) {
  while (Channel* const Running = mChannels.First())
    TRY(gBS->DisconnectController(Running->Controller, mBinding.DriverBindingHandle, nullptr));
  return gBS->UninstallProtocolInterface(mBinding.DriverBindingHandle, &EFI_DRIVER_BINDING_PROTOCOL::Guid, &mBinding);
}

}  // namespace

EFI_STATUS ScsiDiskEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  mBinding.ImageHandle = ImageHandle;
  mBinding.DriverBindingHandle = ImageHandle;
  TRY(gBS->InstallProtocolInterface(&mBinding.DriverBindingHandle, &EFI_DRIVER_BINDING_PROTOCOL::Guid,
                                    EFI_NATIVE_INTERFACE, &mBinding));
  return SetUnloadHandler(ScsiDiskUnload);
}
