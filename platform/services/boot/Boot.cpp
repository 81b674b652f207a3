// Loading and starting the files of the firmware volume.
#include "platform/services/boot/Boot.h"

#include <algorithm>

#include "platform/services/boot/ShellOption.h"
#include "uefi/protocol/LoadedImage.h"

EFI_STATUS Boot::Run(std::string_view Application, std::u16string_view Arguments) {
  EnsureLanguages();
  TRY(InstallVolume());
  TRY(StartAll(FileKind::Service));
  StartAll(FileKind::Driver);
  ConnectAll();
  return StartApplication(Application, Arguments);
}

void Boot::EnsureLanguages() {
  const auto Ensure = [this](const CHAR16* Name, UINT32 Attributes, std::span<const CHAR8> Default) {
    UINTN Size = 0;
    if (mRuntime.GetVariable(Name, &EFI_GLOBAL_VARIABLE, nullptr, &Size, nullptr) == EFI_NOT_FOUND)
      mRuntime.SetVariable(Name, &EFI_GLOBAL_VARIABLE, Attributes, Default.size(), Default.data());
  };
  constexpr UINT32 kAccess = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  Ensure(u"PlatformLangCodes", kAccess, "en-US;fr-FR");
  Ensure(u"PlatformLang", EFI_VARIABLE_NON_VOLATILE | kAccess, "en-US");
}

EFI_STATUS Boot::InstallVolume() {
  EFI_HANDLE Handle = nullptr;
  EFI_FIRMWARE_VOLUME2_PROTOCOL* Volume = &mVolume;
  return mServices.InstallMultipleProtocolInterfaces(&Handle, &EFI_DEVICE_PATH_PROTOCOL::Guid, &mVolumePath,
                                                     &EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid, Volume, nullptr);
}

EFI_STATUS Boot::StartAll(FileKind Kind) {
  EFI_STATUS FirstFailure = EFI_SUCCESS;
  for (const FirmwareFile& File : kFirmwareFiles) {
    const FileKind StartsAs = File.Kind == FileKind::Layer ? FileKind::Driver : File.Kind;
    if (StartsAs != Kind || mVolume.Image(File).empty())
      continue;
    EFI_HANDLE Image = nullptr;
    EFI_STATUS Status = Load(File.Name, Image);
    if (!EFI_ERROR(Status))
      Status = mServices.StartImage(Image, nullptr, nullptr);
    if (EFI_ERROR(Status) && !EFI_ERROR(FirstFailure))
      FirstFailure = Status;
  }
  return FirstFailure;
}

void Boot::ConnectAll() {
  UINTN Count = 0;
  EFI_HANDLE* Handles = nullptr;
  if (EFI_ERROR(mServices.LocateHandleBuffer(AllHandles, nullptr, nullptr, &Count, &Handles)))
    return;
  for (EFI_HANDLE Handle : std::span(Handles, Count))
    mServices.ConnectController(Handle, nullptr, nullptr, TRUE);
  mServices.FreePool(Handles);
}

EFI_STATUS Boot::Load(std::string_view Name, EFI_HANDLE& Image) {
  const auto* File = std::ranges::find(kFirmwareFiles, Name, &FirmwareFile::Name);
  if (File == std::end(kFirmwareFiles))
    return EFI_NOT_FOUND;
  const auto Bytes = mVolume.Image(*File);
  if (Bytes.empty())
    return EFI_NOT_FOUND;

  const FirmwareFilePath Path{.File = {.FvFileName = File->Guid}};
  // The bytes go along with the path, since not every firmware can read a volume.
  return mServices.LoadImage(FALSE, mParent, &Path.Volume.Header, Bytes.data(), Bytes.size(), &Image);
}

EFI_STATUS Boot::StartApplication(std::string_view Name, std::u16string_view Arguments) {
  const std::string_view Suffix = Arguments.empty() ? ".efi" : ".efi ";
  const UINTN Size = (Name.size() + Suffix.size() + Arguments.size() + 1) * sizeof(CHAR16);
  void* Options = nullptr;
  TRY(mServices.AllocatePool(EfiBootServicesData, Size, &Options));
  CHAR16* End = std::ranges::copy(Name, static_cast<CHAR16*>(Options)).out;
  End = std::ranges::copy(Suffix, End).out;
  *std::ranges::copy(Arguments, End).out = 0;

  EFI_HANDLE Image = nullptr;
  void* Interface = nullptr;
  EFI_STATUS Status = Load(Name, Image);
  if (!EFI_ERROR(Status))
    Status = mServices.HandleProtocol(Image, &EFI_LOADED_IMAGE_PROTOCOL::Guid, &Interface);
  if (!EFI_ERROR(Status)) {
    auto& Loaded = *static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(Interface);
    Loaded.LoadOptions = Options;
    Loaded.LoadOptionsSize = Size;
    if (Name == "Frontdesk")
      AddShellOption(*Loaded.SystemTable->RuntimeServices);
    Status = mServices.StartImage(Image, nullptr, nullptr);
  }
  mServices.FreePool(Options);
  return Status;
}
