// The image services.
#include "platform/host/Images.h"

#include <algorithm>

#include "lib/base/DevicePath.h"
#include "lib/base/Function.h"
#include "platform/host/ImageSource.h"
#include "platform/host/Machine.h"
#include "uefi/DevicePath.h"
#include "uefi/protocol/HiiPackageList.h"

namespace {

// Thrown by Exit, through the image's frames, to the StartImage that entered it.
struct Departure {
  EFI_STATUS Status;
  UINTN DataSize = 0;
  CHAR16* Data = nullptr;
};

constexpr END_DEVICE_PATH kEmptyPath;

std::pair<EFI_MEMORY_TYPE, EFI_MEMORY_TYPE> MemoryTypesOf(Module::Subsystem Kind) {
  switch (Kind) {
    case Module::Subsystem::Application: return {EfiLoaderCode, EfiLoaderData};
    case Module::Subsystem::BootServiceDriver: return {EfiBootServicesCode, EfiBootServicesData};
    default: return {EfiRuntimeServicesCode, EfiRuntimeServicesData};
  }
}

}  // namespace

ImageServices::ImageServices(Machine& Host)
    : mMachine(Host),
      mFirmware{.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION,
                .SystemTable = &Host.System,
                .FilePath = &kEmptyPath.Header,
                .ImageCodeType = EfiBootServicesCode,
                .ImageDataType = EfiBootServicesData} {
  Host.Handles.Install(&mFirmwareHandle, &EFI_LOADED_IMAGE_PROTOCOL::Guid, EFI_NATIVE_INTERFACE, &mFirmware);
}

ImageServices::Record* ImageServices::Find(EFI_HANDLE Handle) {
  const auto Found = std::ranges::find(mImages, Handle, &Record::Handle);
  return Found == mImages.end() ? nullptr : &*Found;
}

Owner ImageServices::OwnerOf(const void* Code) const {
  const auto Holds = [Code](const Record& Image) {
    return reinterpret_cast<UINTN>(Code) - reinterpret_cast<UINTN>(Image.Loaded.ImageBase) < Image.Loaded.ImageSize;
  };
  constexpr UINTN kPageShift = 12;
  const Record*& Found = mFound[(reinterpret_cast<UINTN>(Code) >> kPageShift) % kFoundPages];
  if (Found != nullptr && Holds(*Found))
    return Found->Id;
  for (const Record& Image : mImages) {
    if (Holds(Image)) {
      Found = &Image;
      return Image.Id;
    }
  }
  return Owner::Program;
}

void ImageServices::Describe(Record& Image, EFI_HANDLE Parent, const EFI_DEVICE_PATH_PROTOCOL* Path) {
  const auto [CodeType, DataType] = MemoryTypesOf(Image.Code->Kind);
  Image.Loaded = {.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION,
                  .ParentHandle = Parent,
                  .SystemTable = &mMachine.System,
                  .ImageBase = const_cast<UINT8*>(Image.Code->Extent.data()),
                  .ImageSize = Image.Code->Extent.size(),
                  .ImageCodeType = CodeType,
                  .ImageDataType = DataType};
  if (!Path)
    return;
  const ConstByteSpan Bytes = DevicePathView(Path).Bytes();
  Image.Path.assign(Bytes.begin(), Bytes.end());
  Image.Loaded.FilePath = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Image.Path.data());
  mMachine.Handles.LocateDevicePath(&EFI_DEVICE_PATH_PROTOCOL::Guid, &Image.Loaded.FilePath,
                                    &Image.Loaded.DeviceHandle);
}

EFI_STATUS ImageServices::LoadImage(BOOLEAN BootPolicy, EFI_HANDLE Parent, const EFI_DEVICE_PATH_PROTOCOL* Path,
                                    const void* Source, UINTN SourceSize, EFI_HANDLE* Handle) {
  HandleDatabase& Handles = mMachine.Handles;
  if (!Handle || !Handles.Get<EFI_LOADED_IMAGE_PROTOCOL>(Parent) || (Path && !DevicePathView(Path)))
    return EFI_INVALID_PARAMETER;
  *Handle = nullptr;
  if (!Source && !Path)
    return EFI_NOT_FOUND;
  auto Code = TRY(Source ? Module::Load({static_cast<const UINT8*>(Source), SourceSize})
                         : Module::Load(TRY(FetchImage(mMachine, Path, BootPolicy))));

  Record& Image = mImages.emplace_back(Record{static_cast<Owner>(mNames.size()), std::move(Code)});
  mNames.push_back(ImageNameOf(Path));
  Describe(Image, Parent, Path);

  // Those who wait for one of the protocols find the others there as well.
  const auto AsFirmware = mMachine.ActAsFirmware();
  const EFI_TPL OldTpl = mMachine.Events.RaiseTpl(TPL_HIGH_LEVEL);
  Handles.Install(&Image.Handle, &EFI_LOADED_IMAGE_PROTOCOL::Guid, EFI_NATIVE_INTERFACE, &Image.Loaded);
  Handles.Install(&Image.Handle, &EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, Image.Path.data());
  if (Image.Code->PackageList)
    Handles.Install(&Image.Handle, &EFI_HII_PACKAGE_LIST_PROTOCOL_GUID, EFI_NATIVE_INTERFACE, Image.Code->PackageList);
  *Handle = Image.Handle;
  mMachine.Events.RestoreTpl(OldTpl);
  return EFI_SUCCESS;
}

EFI_STATUS ImageServices::StartImage(EFI_HANDLE Handle, UINTN* ExitDataSize, CHAR16** ExitData) {
  Record* Image = Find(Handle);
  if (!Image || Image->Stage != State::Loaded)
    return EFI_INVALID_PARAMETER;

  const EFI_TPL Tpl = mMachine.Events.Tpl();
  Departure Ending{};
  try {
    const ScopedValue Running(mRunning, Handle);
    Image->Stage = State::Running;
    Ending.Status = Image->Code->Entry(Handle, &mMachine.System);
  } catch (const Departure& Thrown) {
    Ending = Thrown;
  }
  if (mMachine.Events.Tpl() != Tpl)
    mMachine.Halt(NameOf(Image->Id) + " ended at another priority level than it began at\n");

  if (ExitDataSize && ExitData) {
    *ExitDataSize = Ending.DataSize;
    *ExitData = Ending.Data;
  } else if (Ending.Data) {
    mMachine.Memory.FreePool(Ending.Data);
  }
  Image->Stage = State::Resident;
  if (Image->Code->Kind == Module::Subsystem::Application || EFI_ERROR(Ending.Status))
    Discard(*Image);
  return Ending.Status;
}

EFI_STATUS ImageServices::Exit(EFI_HANDLE Handle, EFI_STATUS Status, UINTN ExitDataSize, CHAR16* ExitData) {
  Record* Image = Find(Handle);
  if (Image && Image->Stage == State::Loaded) {
    Discard(*Image);
    return EFI_SUCCESS;
  }
  if (!Image || Handle != mRunning)
    return EFI_INVALID_PARAMETER;
  throw Departure{Status, ExitData ? ExitDataSize : 0, ExitData};
}

EFI_STATUS ImageServices::UnloadImage(EFI_HANDLE Handle) {
  Record* Image = Find(Handle);
  if (!Image)
    return Handle == mFirmwareHandle ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER;
  if (Image->Stage != State::Loaded) {
    if (Image->Stage == State::Running || !Image->Loaded.Unload)
      return EFI_UNSUPPORTED;
    TRY(Image->Loaded.Unload(Handle));
  }
  Discard(*Image);
  return EFI_SUCCESS;
}

void ImageServices::Discard(Record& Image) {
  HandleDatabase& Handles = mMachine.Handles;
  Handles.ForgetOpensBy(Image.Handle);
  mMachine.Events.Orphan(Image.Id);
  Handles.Uninstall(Image.Handle, &EFI_HII_PACKAGE_LIST_PROTOCOL_GUID, Image.Code->PackageList);
  Handles.Uninstall(Image.Handle, &EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID, Image.Path.data());
  Handles.Uninstall(Image.Handle, &EFI_LOADED_IMAGE_PROTOCOL::Guid, &Image.Loaded);
  mFound.fill(nullptr);
  mImages.remove_if([&](const Record& Each) { return &Each == &Image; });
}
