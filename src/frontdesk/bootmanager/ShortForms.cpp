// One function for each form of path. Each offers its candidates in order, and tells whether one was taken.
#include "frontdesk/bootmanager/ShortForms.h"

#include "frontdesk/bootmanager/Connect.h"
#include "frontdesk/bootmanager/Devices.h"
#include "frontdesk/bootmanager/PartitionCache.h"
#include "frontdesk/bootmanager/RamDisk.h"
#include "frontdesk/bootmanager/Usb.h"
#include "uefi/protocol/FirmwareVolume2.h"
#include "uefi/protocol/LoadFile.h"
#include "uefi/protocol/LoadedImage.h"
#include "uefi/protocol/SimpleFileSystem.h"

namespace {

constexpr TextView kRemovableMediaFile = u"\\EFI\\BOOT\\BOOTAA64.EFI";
constexpr const EFI_GUID& kFileSystem = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid;
constexpr const EFI_GUID& kFirmwareVolume = EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid;

// A partition of a USB device takes two expansions within the first. The bound is for paths that never resolve.
constexpr UINTN kMostNesting = 4;

bool Expand(DevicePathView Path, FullPathTaker Take, UINTN Nesting);

bool Offer(const Result<DevicePath>& Candidate, FullPathTaker Take) { return Candidate && Take(*Candidate); }

// Asks about each handle that has the protocol and a device path, until the answer is yes.
bool AnyDevice(const EFI_GUID& Protocol, FunctionRef<bool(EFI_HANDLE, DevicePathView)> Ask) {
  const auto Handles = LocateHandles(Protocol);
  return Handles && std::ranges::any_of(*Handles, [&](EFI_HANDLE Handle) {
           const DevicePathView Path = PlatDevicePathFromHandle(Handle);
           return Path && Ask(Handle, Path);
         });
}

// The device with this protocol that the whole path names, or nullptr.
EFI_HANDLE DeviceAt(const EFI_GUID& Protocol, DevicePathView Path) {
  const auto Found = LocateDevicePath(Protocol, Path);
  return Found && Found->Rest.empty() ? Found->Handle : nullptr;
}

// A read is what makes a drive notice that its medium has changed.
void ProbeMedium(EFI_HANDLE Device) {
  gBS->ConnectController(Device, nullptr, nullptr, TRUE);
  auto* const Blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(Device).value_or(nullptr);
  if (Buffer Block; Blocks != nullptr && !EFI_ERROR(Block.Resize(Blocks->Media->BlockSize)))
    Blocks->ReadBlocks(Blocks, Blocks->Media->MediaId, 0, Block.size(), Block.data());
}

bool ResolveRemovableMedia(DevicePathView Media, FullPathTaker Take) {
  if (DeviceAt(kFileSystem, Media) != nullptr)
    return Offer(AppendFileName(Media, kRemovableMediaFile), Take);
  ProbeMedium(DeviceAt(EFI_BLOCK_IO_PROTOCOL::Guid, Media));
  return AnyDevice(kFileSystem, [&](EFI_HANDLE, DevicePathView Volume) {
    return Volume.StartsWith(Media) && Offer(AppendFileName(Volume, kRemovableMediaFile), Take);
  });
}

// Offers only the first expansion of a device's path and what follows it. Without one there is no answer.
std::optional<bool> OfferFirst(DevicePathView Device, DevicePathView Rest, FullPathTaker Take, UINTN Nesting) {
  std::optional<bool> Taken;
  const auto TakeOnce = [&](DevicePathView Full) { return Taken.has_value() ? *Taken : Taken.emplace(Take(Full)); };
  if (const auto Path = PlatDevicePathAppend(Device, Rest); Path && Nesting < kMostNesting)
    Expand(*Path, TakeOnce, Nesting + 1);
  return Taken;
}

bool ExpandHardDrive(DevicePathView Path, FullPathTaker Take, UINTN Nesting) {
  const auto* Wanted = Path.First().As<HARDDRIVE_DEVICE_PATH>();
  const auto Cache = ReadPartitionCache();
  if (Wanted == nullptr || !Cache)
    return false;

  // The first partition that expands at all ends the search.
  std::optional<bool> Taken;
  const auto Settle = [&](DevicePathView Partition) {
    const auto RememberAndTake = [&](DevicePathView Full) {
      if (Cache->empty() || Cache->front() != Partition)
        RememberPartitionPath(*Cache, Partition);
      return Take(Full);
    };
    Taken = OfferFirst(Partition, Path.WithoutFirst(), RememberAndTake, Nesting);
    return Taken.has_value();
  };

  for (const DevicePath& Cached : *Cache)
    if (SameHardDriveNode(Cached, *Wanted) && ConnectAlongDevicePath(Cached) && Settle(Cached))
      return *Taken;
  ConnectEveryHandle();
  AnyDevice(EFI_BLOCK_IO_PROTOCOL::Guid, [&](EFI_HANDLE, DevicePathView Partition) {
    return SameHardDriveNode(Partition, *Wanted) && Settle(Partition);
  });
  return Taken.value_or(false);
}

bool ExpandFileName(DevicePathView Path, FullPathTaker Take) {
  ConnectEveryHandle();
  for (const Medium Pass : {Medium::Removable, Medium::Fixed, Medium::NotBlock})
    if (AnyDevice(kFileSystem, [&](EFI_HANDLE Handle, DevicePathView Volume) {
          return MediumOf(Handle) == Pass && Offer(PlatDevicePathAppend(Volume, Path), Take);
        }))
      return true;
  return false;
}

// The device delivers either the image itself, which is then read through its own path, or a disk that holds it.
bool LoadThroughLoadFile(EFI_HANDLE Loader, DevicePathView Path, FullPathTaker Take, UINTN Nesting) {
  auto* const Source = HandleProtocol<EFI_LOAD_FILE_PROTOCOL>(Loader).value_or(nullptr);
  UINTN Size = 0;
  const EFI_STATUS Status =
      Source != nullptr ? Source->LoadFile(Source, Path.Raw(), TRUE, &Size, nullptr) : EFI_UNSUPPORTED;
  if (Status == EFI_BUFFER_TOO_SMALL)
    return Offer(PlatDevicePathDuplicate(PlatDevicePathFromHandle(Loader)), Take);
  if (Status != EFI_WARN_FILE_SYSTEM)
    return false;

  const auto Disk = DownloadRamDisk(Loader, Path, Size);
  if (!Disk)
    return false;
  const bool Taken = OfferFirst(*Disk, {}, Take, Nesting).value_or(false);
  if (!Taken)
    DiscardRamDisk(*Disk);
  return Taken;
}

bool ExpandUri(DevicePathView Path, FullPathTaker Take, UINTN Nesting) {
  ConnectEveryHandle();
  return AnyDevice(EFI_LOAD_FILE_PROTOCOL::Guid,
                   [&](EFI_HANDLE Loader, DevicePathView) { return LoadThroughLoadFile(Loader, Path, Take, Nesting); });
}

bool ExpandUsb(DevicePathView Path, DevicePathNode ShortForm, FullPathTaker Take, UINTN Nesting) {
  const auto Controller = DevicePath::Join({Path.BytesBefore(ShortForm)});
  if (!Controller)
    return false;
  if (Controller->empty())
    ConnectUsbHostControllers(Path);
  return AnyDevice(EFI_USB_IO_PROTOCOL::Guid, [&](EFI_HANDLE Handle, DevicePathView Device) {
    return Device.StartsWith(*Controller) && UsbDeviceMatches(Handle, ShortForm) &&
           OfferFirst(Device, Path.After(ShortForm), Take, Nesting).value_or(false);
  });
}

bool IsMappedFirmwareFile(DevicePathView Path) {
  const DevicePathView File = Path.WithoutFirst();
  return Path.First().Is<MEMMAP_DEVICE_PATH>() && File.First().Is<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>() &&
         File.WithoutFirst().empty();
}

// A volume's address may differ from one boot to the next, so its file is looked for in Frontdesk's own volume, or
// failing that in another.
Result<DevicePath> FindFvFilePath(DevicePathView Path) {
  Result<DevicePath> Found = Failure(EFI_NOT_FOUND);
  const auto Holds = [&](EFI_HANDLE, DevicePathView Volume) {
    auto Candidate = PlatDevicePathAppend(Volume, Path.WithoutFirst());
    if (Candidate && LocateDevicePath(kFirmwareVolume, *Candidate))
      Found = std::move(Candidate);
    return Found.has_value();
  };
  const auto Own = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle);
  if (!Own || !Holds(nullptr, PlatDevicePathFromHandle((*Own)->DeviceHandle)))
    AnyDevice(kFirmwareVolume, Holds);
  return Found;
}

DevicePathView WithoutDns(DevicePathView Path) {
  return Path.First().Is<DNS_DEVICE_PATH>() ? Path.WithoutFirst() : Path;
}

// The addresses, name servers and URI in a network boot device's path are settings, not its identity.
bool IsSameBootDevice(DevicePathView Left, DevicePathView Right) {
  for (; !Left.empty() && !Right.empty(); Left = Left.WithoutFirst(), Right = Right.WithoutFirst()) {
    if (Left.First() == Right.First())
      continue;
    Left = WithoutDns(Left);
    Right = WithoutDns(Right);
    const DevicePathNode One = Left.First(), Other = Right.First();
    const bool IsSetting = One.Is<IPv4_DEVICE_PATH>() || One.Is<IPv6_DEVICE_PATH>() || One.Is<URI_DEVICE_PATH>();
    if (!IsSetting || One.Type() != Other.Type() || One.SubType() != Other.SubType())
      return false;
  }
  return Left.empty() && Right.empty();
}

bool ExpandLoadFile(DevicePathView Path, FullPathTaker Take, UINTN Nesting) {
  if (const EFI_HANDLE Named = DeviceAt(EFI_LOAD_FILE_PROTOCOL::Guid, Path))
    return LoadThroughLoadFile(Named, Path.After(Path.Last()), Take, Nesting);
  EFI_HANDLE Loader = nullptr;
  return AnyDevice(EFI_LOAD_FILE_PROTOCOL::Guid,
                   [&](EFI_HANDLE Handle, DevicePathView Device) {
                     Loader = Handle;
                     return IsSameBootDevice(Device, Path);
                   }) &&
         LoadThroughLoadFile(Loader, Path, Take, Nesting);
}

bool Expand(DevicePathView Path, FullPathTaker Take, UINTN Nesting) {
  if (Path.empty())
    return false;
  if (DeviceAt(kFileSystem, Path) != nullptr || DeviceAt(EFI_BLOCK_IO_PROTOCOL::Guid, Path) != nullptr)
    return ResolveRemovableMedia(Path, Take);
  if (Path.First().Is<HARDDRIVE_DEVICE_PATH>())
    return ExpandHardDrive(Path, Take, Nesting);
  if (Path.First().Is<FILEPATH_DEVICE_PATH>())
    return ExpandFileName(Path, Take);
  if (Path.First().Is<URI_DEVICE_PATH>())
    return ExpandUri(Path, Take, Nesting);
  if (!LocateDevicePath(EFI_USB_IO_PROTOCOL::Guid, Path))
    for (const DevicePathNode Node : Path)
      if (IsUsbShortForm(Node))
        return ExpandUsb(Path, Node, Take, Nesting);
  if (LocateDevicePath(kFirmwareVolume, Path))
    return Take(Path);
  if (IsMappedFirmwareFile(Path))
    return Offer(FindFvFilePath(Path), Take);
  return LocateDevicePath(kFileSystem, Path) ? Take(Path) : ExpandLoadFile(Path, Take, Nesting);
}

}  // namespace

bool ExpandToNextFullPath(DevicePathView FilePath, FullPathTaker Take) { return Expand(FilePath, Take, 0); }
