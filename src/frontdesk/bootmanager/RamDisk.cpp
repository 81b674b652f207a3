// The life of a downloaded RAM disk.
#include "frontdesk/bootmanager/RamDisk.h"

#include "frontdesk/bootmanager/Devices.h"
#include "lib/base/Function.h"
#include "uefi/protocol/LoadFile.h"
#include "uefi/protocol/RamDisk.h"

namespace {

// The load-file device on the path, with a rest that begins with a whole RAM disk node.
Result<LocatedDevice> LocateRamDisk(DevicePathView Path) {
  const LocatedDevice Loader = TRY(LocateDevicePath(EFI_LOAD_FILE_PROTOCOL::Guid, Path));
  if (Loader.Rest.First().As<MEDIA_RAM_DISK_DEVICE_PATH>() == nullptr)
    return Failure(EFI_NOT_FOUND);
  return Loader;
}

}  // namespace

Result<DevicePath> DownloadRamDisk(EFI_HANDLE Loader, DevicePathView FilePath, UINTN Size) {
  auto* const Source = TRY(HandleProtocol<EFI_LOAD_FILE_PROTOCOL>(Loader));
  const UINTN Pages = EFI_SIZE_TO_PAGES(Size);
  if (Pages == 0)
    return Failure(EFI_NOT_FOUND);

  // Reserved memory, because the operating system goes on using the disk.
  EFI_PHYSICAL_ADDRESS Memory = 0;
  TRY(gBS->AllocatePages(AllocateAnyPages, EfiReservedMemoryType, Pages, &Memory));
  Finally Free([&] { gBS->FreePages(Memory, Pages); });
  TRY(Source->LoadFile(Source, FilePath.Raw(), TRUE, &Size, reinterpret_cast<void*>(Memory)));

  // From here a disk may be using the pages, so they stay unless it is certain that none does.
  const auto Disks = HandlesWith(EFI_BLOCK_IO_PROTOCOL::Guid);
  if (!Disks) {
    Free.Dismiss();
    return Failure(Disks.error());
  }
  for (const EFI_HANDLE Disk : *Disks) {
    const DevicePathView Path = PlatDevicePathFromHandle(Disk);
    if (const auto Found = LocateRamDisk(Path); Found && Found->Handle == Loader) {
      Free.Dismiss();
      return FindRamDiskPrefix(Path);
    }
  }
  return Failure(EFI_NOT_FOUND);
}

Result<DevicePath> FindRamDiskPrefix(DevicePathView Path) {
  const DevicePathNode Disk = TRY(LocateRamDisk(Path)).Rest.First();
  return DevicePath::Join({Path.BytesBefore(Disk), Disk.Bytes()});
}

EFI_STATUS DiscardRamDisk(DevicePathView Disk) {
  const auto Range = *TRY(LocateRamDisk(Disk)).Rest.First().As<MEDIA_RAM_DISK_DEVICE_PATH>();

  // The addresses may have come from a variable. Only a disk that was registered vouches for them.
  TRY(TRY(LocateProtocol<EFI_RAM_DISK_PROTOCOL>())->Unregister(Disk.Raw()));
  return gBS->FreePages(Range.StartingAddr, EFI_SIZE_TO_PAGES(Range.EndingAddr - Range.StartingAddr + 1));
}
