// The three sources of a boot image.
#include "frontdesk/bootmanager/BootFile.h"

#include "lib/base/File.h"
#include "lib/base/PeImage.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/FirmwareVolume2.h"
#include "uefi/protocol/LoadFile.h"

namespace {

Result<Buffer> FromFirmwareVolume(LocatedDevice Device) {
  auto* const Volume = TRY(HandleProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(Device.Handle));
  const auto* Node = Device.Rest.First().As<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>();
  if (Node == nullptr)
    return Failure(EFI_NOT_FOUND);

  void* Image = nullptr;
  UINTN Size = 0;
  UINT32 Authentication = 0;
  if (EFI_ERROR(Volume->ReadSection(Volume, &Node->FvFileName, EFI_SECTION_PE32, 0, &Image, &Size, &Authentication))) {
    EFI_FV_FILETYPE Type = 0;
    EFI_FV_FILE_ATTRIBUTES Attributes = 0;
    TRY(Volume->ReadFile(Volume, &Node->FvFileName, &Image, &Size, &Type, &Attributes, &Authentication));
  }
  return Buffer::Adopt(static_cast<UINT8*>(Image), Size);
}

Result<Buffer> FromFileSystem(LocatedDevice Device) {
  File Current = TRY(File::OpenVolume(Device.Handle));
  for (const DevicePathNode Node : Device.Rest) {
    if (!Node.Is<FILEPATH_DEVICE_PATH>())
      return Failure(EFI_NOT_FOUND);
    const Text Name = TRY(Node.FileName());
    Current = TRY(File::Open(Current.Get(), Name.CStr(), kOpenToRead));
  }
  if (TRY(PlatFileIsDirectory(Current.Get())))
    return Failure(EFI_NOT_FOUND);
  return ReadWholeFile(Current.Get());
}

Result<Buffer> FromLoadFile(LocatedDevice Device) {
  auto* const Source = TRY(HandleProtocol<EFI_LOAD_FILE_PROTOCOL>(Device.Handle));
  return QuerySized(
      [&](UINTN* Size, UINT8* Data) { return Source->LoadFile(Source, Device.Rest.Raw(), TRUE, Size, Data); });
}

}  // namespace

Result<Buffer> ReadBootFile(DevicePathView FullPath) {
  if (const auto Volume = LocateDevicePath(EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid, FullPath))
    return FromFirmwareVolume(*Volume);
  if (const auto Volume = LocateDevicePath(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, FullPath))
    return FromFileSystem(*Volume);
  return FromLoadFile(TRY(LocateDevicePath(EFI_LOAD_FILE_PROTOCOL::Guid, FullPath)));
}

bool IsBootableImage(ConstByteSpan Image) {
  const auto Headers = ReadPeHeaders(Image);
  return Headers && Headers->Subsystem == EFI_IMAGE_SUBSYSTEM_EFI_APPLICATION &&
         (Headers->Machine == EFI_IMAGE_MACHINE_AARCH64 || Headers->Machine == EFI_IMAGE_MACHINE_EBC);
}
