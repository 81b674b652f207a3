// Copying strings between package lists, and showing paths.
#include "frontdesk/common/PageStrings.h"

#include "lib/base/DevicePathText.h"
#include "lib/hii/StringTable.h"

Result<EFI_STRING_ID> AddStringCopy(PageStrings& Strings, EFI_HII_HANDLE Source, EFI_STRING_ID Id,
                                    EFI_STRING_ID Missing) {
  if (Id == 0)
    return Missing;
  const EFI_STRING_ID Copy = TRY(Strings.Add(TextView()));
  for (const HiiLanguage& Language : kEnglishAndFrench) {
    const auto Original = LookupHiiString(Source, Id, Language.Code);
    const Text String =
        Original ? TRY(Text(Original->View())) : TRY(LookupHiiString(Strings.Packages(), Missing, Language.Code));
    TRY(gHiiString->SetString(gHiiString, Strings.Packages(), Copy, Language.Code.data(), String.CStr(), nullptr));
  }
  return Copy;
}

Text DevicePathToDisplayText(DevicePathView Path) { return PlatDevicePathToText(Path, {.AllowShortcuts = true}); }
