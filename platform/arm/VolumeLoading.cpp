// The loading and relocating stay U-Boot's own.
#include "platform/arm/VolumeLoading.h"

#include "lib/base/DevicePath.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/FirmwareVolume2.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

decltype(EFI_BOOT_SERVICES::LoadImage) mFirmwareLoadImage;

EFI_STATUS LoadImage(BOOLEAN BootPolicy, EFI_HANDLE Parent, const EFI_DEVICE_PATH_PROTOCOL* Path, const void* Source,
                     UINTN SourceSize, EFI_HANDLE* Image) {
  const auto Place = LocateDevicePath(EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid, Path);
  const auto* const Node = Place ? Place->Rest.First().As<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>() : nullptr;
  if (Node == nullptr)
    return mFirmwareLoadImage(BootPolicy, Parent, Path, Source, SourceSize, Image);

  Owned<void> Section;
  if (Source == nullptr) {
    auto* const Volume = TRY(HandleProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(Place->Handle));
    UINT32 Authentication = 0;
    TRY(Volume->ReadSection(Volume, &Node->FvFileName, EFI_SECTION_PE32, 0, Section.Out(), &SourceSize,
                            &Authentication));
    Source = Section.Get();
  }
  DevicePath FilePath = TRY(PlatDevicePathDuplicate(Place->Rest));
  TRY(mFirmwareLoadImage(BootPolicy, Parent, Path, Source, SourceSize, Image));
  auto* const Loaded = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(*Image));
  Loaded->DeviceHandle = Place->Handle;
  Loaded->FilePath = FilePath.Release();
  return EFI_SUCCESS;
}

}  // namespace

void LoadImagesFromVolumesToo() {
  mFirmwareLoadImage = std::exchange(gBS->LoadImage, LoadImage);
  RefreshTableHeaderCrc(gBS->Hdr);
}
