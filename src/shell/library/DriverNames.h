// What drivers and images are called, and the language in which to address a driver.
#pragma once

#include "lib/base/Language.h"
#include "uefi/protocol/ComponentName.h"
#include "uefi/protocol/LoadedImage.h"

// Of the driver's languages the one asked for, else the platform's, else its first.
[[nodiscard]] AsciiText PickDriverLanguage(const CHAR8* SupportedLanguages, LanguageForm Form, AsciiView Language);

// A driver's component name protocol, the second version by preference, and the language to ask it in.
struct DriverNames {
  EFI_COMPONENT_NAME2_PROTOCOL* Protocol;
  AsciiText Language;
};
Result<DriverNames> OpenDriverNames(EFI_HANDLE Driver, AsciiView Language);

// The name stays the driver's; nullptr when it gives none.
const CHAR16* GetDriverNameOfHandle(EFI_HANDLE Driver, AsciiView Language = {});

// The name that its firmware volume has for an image; for any other image EFI_NOT_FOUND.
Result<Text> FirmwareFileNameOf(const EFI_LOADED_IMAGE_PROTOCOL& Image);

// That name, or else the text of the image's file path.
[[nodiscard]] Text ImageNameOf(const EFI_LOADED_IMAGE_PROTOCOL& Image);
