// Asking a driver, or the volume that an image came from, for a name.
#include "shell/library/DriverNames.h"

#include "lib/base/DevicePathText.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "uefi/protocol/FirmwareVolume2.h"

AsciiText PickDriverLanguage(const CHAR8* SupportedLanguages, LanguageForm Form, AsciiView Language) {
  const AsciiView Supported = BoundedView(SupportedLanguages);
  return AsciiText(PlatBestLanguage(Supported, Form, {Language, PlatformLanguage(), Supported}));
}

Result<DriverNames> OpenDriverNames(EFI_HANDLE Driver, AsciiView Language) {
  if (const auto Names = HandleProtocol<EFI_COMPONENT_NAME2_PROTOCOL>(Driver))
    return DriverNames{*Names, PickDriverLanguage((*Names)->SupportedLanguages, LanguageForm::Rfc4646, Language)};
  auto* const Names = TRY(HandleProtocol<EFI_COMPONENT_NAME_PROTOCOL>(Driver));
  return DriverNames{Names, PickDriverLanguage(Names->SupportedLanguages, LanguageForm::Iso639, Language)};
}

const CHAR16* GetDriverNameOfHandle(EFI_HANDLE Driver, AsciiView Language) {
  const Result<DriverNames> Names = OpenDriverNames(Driver, Language);
  const CHAR16* Name = nullptr;
  if (!Names || EFI_ERROR(Names->Protocol->GetDriverName(Names->Protocol, Names->Language.CStr(), &Name)))
    return nullptr;
  return Name;
}

Result<Text> FirmwareFileNameOf(const EFI_LOADED_IMAGE_PROTOCOL& Image) {
  const auto* const File = DevicePathView(Image.FilePath).Find<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>();
  if (File == nullptr)
    return Failure(EFI_NOT_FOUND);
  auto* const Volume = TRY(HandleProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(Image.DeviceHandle));
  Owned<void> Section;
  UINTN Size = 0;
  UINT32 Authentication = 0;
  TRY(Volume->ReadSection(Volume, &File->FvFileName, EFI_SECTION_USER_INTERFACE, 0, Section.Out(), &Size,
                          &Authentication));
  return Checked(TextFromBytes({static_cast<const UINT8*>(Section.Get()), Size}));
}

Text ImageNameOf(const EFI_LOADED_IMAGE_PROTOCOL& Image) {
  Result<Text> Name = FirmwareFileNameOf(Image);
  return Name ? *std::move(Name) : PlatDevicePathToText(Image.FilePath, kDisplayStyle);
}
