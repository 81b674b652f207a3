// Fetches the file that a device path names.
#include "platform/host/ImageSource.h"

#include <algorithm>
#include <cstring>

#include "lib/base/DevicePath.h"
#include "lib/base/Function.h"
#include "platform/host/Machine.h"
#include "platform/host/Unicode.h"
#include "platform/services/boot/Contents.h"
#include "uefi/DevicePath.h"
#include "uefi/protocol/FirmwareVolume2.h"
#include "uefi/protocol/LoadFile.h"
#include "uefi/protocol/SimpleFileSystem.h"

namespace {

using Bytes = std::vector<UINT8>;

constexpr UINTN kLargestImage = MemoryServices::kWindowSize;

std::u16string NameIn(DevicePathNode Node) {
  const ConstByteSpan Tail = Node.Tail<FILEPATH_DEVICE_PATH>();
  std::u16string Name(Tail.size() / sizeof(CHAR16), u'\0');
  std::memcpy(Name.data(), Tail.data(), Name.size() * sizeof(CHAR16));
  return Name.c_str();
}

// The protocol of the device nearest to the file. Path is left at what follows the device.
template <class Protocol>
Protocol* DeviceAlong(Machine& Host, const EFI_DEVICE_PATH_PROTOCOL*& Path) {
  EFI_HANDLE Handle = nullptr;
  Host.Handles.LocateDevicePath(&Protocol::Guid, &Path, &Handle);
  return Host.Handles.Get<Protocol>(Handle);
}

Result<Bytes> FromFirmwareVolume(Machine& Host, const EFI_DEVICE_PATH_PROTOCOL* Path) {
  auto* Volume = DeviceAlong<EFI_FIRMWARE_VOLUME2_PROTOCOL>(Host, Path);
  const auto* File = DevicePathView(Path).First().As<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>();
  if (!Volume || !File)
    return Failure(EFI_NOT_FOUND);
  void* Section = nullptr;
  UINTN Size = 0;
  UINT32 Authentication = 0;
  TRY(Volume->ReadSection(Volume, &File->FvFileName, EFI_SECTION_PE32, 0, &Section, &Size, &Authentication));
  Bytes Image(Size);
  std::memcpy(Image.data(), Section, Size);
  Host.Memory.FreePool(Section);
  return Image;
}

Result<Bytes> ReadWhole(EFI_FILE_PROTOCOL* File) {
  UINTN Size = 0;
  if (File->GetInfo(File, &EFI_FILE_INFO::Guid, &Size, nullptr) != EFI_BUFFER_TOO_SMALL || Size < SIZE_OF_EFI_FILE_INFO)
    return Failure(EFI_DEVICE_ERROR);
  Bytes Record(Size);
  TRY(File->GetInfo(File, &EFI_FILE_INFO::Guid, &Size, Record.data()));
  const auto& Info = *reinterpret_cast<const EFI_FILE_INFO*>(Record.data());
  if (Info.Attribute & EFI_FILE_DIRECTORY)
    return Failure(EFI_NOT_FOUND);
  if (Info.FileSize > kLargestImage)
    return Failure(EFI_OUT_OF_RESOURCES);

  Bytes Image(Info.FileSize);
  Size = Image.size();
  if (Size != 0)
    TRY(File->Read(File, &Size, Image.data()));
  Image.resize(Size);
  return Image;
}

Result<Bytes> FromFileSystem(Machine& Host, const EFI_DEVICE_PATH_PROTOCOL* Path) {
  auto* Volume = DeviceAlong<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(Host, Path);
  if (!Volume)
    return Failure(EFI_NOT_FOUND);
  EFI_FILE_PROTOCOL* File = nullptr;
  TRY(Volume->OpenVolume(Volume, &File));
  const Finally Close([&] { File->Close(File); });
  for (const DevicePathNode Node : DevicePathView(Path)) {
    if (!Node.Is<FILEPATH_DEVICE_PATH>())
      return Failure(EFI_NOT_FOUND);
    EFI_FILE_PROTOCOL* Inner = nullptr;
    TRY(File->Open(File, &Inner, NameIn(Node).c_str(), EFI_FILE_MODE_READ, 0));
    File->Close(File);
    File = Inner;
  }
  return ReadWhole(File);
}

template <class Protocol>
Result<Bytes> FromLoadFile(Machine& Host, const EFI_DEVICE_PATH_PROTOCOL* Path, bool BootPolicy) {
  auto* Loader = DeviceAlong<Protocol>(Host, Path);
  if (!Loader)
    return Failure(EFI_NOT_FOUND);
  UINTN Size = 0;
  const EFI_STATUS Status = Loader->LoadFile(Loader, Path, BootPolicy, &Size, nullptr);
  if (Status != EFI_BUFFER_TOO_SMALL)
    return Failure(EFI_ERROR(Status) ? Status : EFI_NOT_FOUND);
  if (Size > kLargestImage)
    return Failure(EFI_OUT_OF_RESOURCES);
  Bytes Image(Size);
  TRY(Loader->LoadFile(Loader, Path, BootPolicy, &Size, Image.data()));
  Image.resize(std::min(Size, Image.size()));
  return Image;
}

}  // namespace

Result<Bytes> FetchImage(Machine& Host, const EFI_DEVICE_PATH_PROTOCOL* Path, bool BootPolicy) {
  Result<Bytes> Image = FromFirmwareVolume(Host, Path);
  if (StatusOf(Image) == EFI_NOT_FOUND)
    Image = FromFileSystem(Host, Path);
  if (StatusOf(Image) == EFI_NOT_FOUND && !BootPolicy)
    Image = FromLoadFile<EFI_LOAD_FILE2_PROTOCOL>(Host, Path, false);
  if (StatusOf(Image) == EFI_NOT_FOUND)
    Image = FromLoadFile<EFI_LOAD_FILE_PROTOCOL>(Host, Path, BootPolicy);
  return Image;
}

std::string ImageNameOf(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  std::string Name = "an image without a name";
  for (const DevicePathNode Node : DevicePathView(Path)) {
    if (Node.Is<FILEPATH_DEVICE_PATH>())
      Name = ToUtf8(NameIn(Node));
    if (const auto* File = Node.As<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>())
      for (const FirmwareFile& Known : kFirmwareFiles)
        if (Known.Guid == File->FvFileName)
          Name = Known.Name;
  }
  return Name;
}
