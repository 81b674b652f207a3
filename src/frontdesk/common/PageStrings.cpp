// Storing a page's strings under ids that are used again.
#include "frontdesk/common/PageStrings.h"

#include "lib/base/DevicePathText.h"
#include "lib/hii/StringTable.h"

Result<EFI_STRING_ID> PageStrings::Add(TextView String) {
  if (mUsed == mIds.size())
    TRY(mIds.Append(0));
  mIds[mUsed] = TRY(StoreHiiString(mPackages, mIds[mUsed], String));
  return mIds[mUsed++];
}

Result<EFI_STRING_ID> PageStrings::Add(const Text& String) {
  TRY(String);
  return Add(String.View());
}

Result<EFI_STRING_ID> PageStrings::AddCopy(EFI_HII_HANDLE Source, EFI_STRING_ID Id, EFI_STRING_ID Missing) {
  if (Id == 0)
    return Missing;
  const EFI_STRING_ID Copy = TRY(Add(TextView()));
  for (const HiiLanguage& Language : kEnglishAndFrench) {
    const auto Original = LookupHiiString(Source, Id, Language.Code);
    const Text String =
        Original ? TRY(Text(Original->View())) : TRY(LookupHiiString(mPackages, Missing, Language.Code));
    TRY(gHiiString->SetString(gHiiString, mPackages, Copy, Language.Code.data(), String.CStr(), nullptr));
  }
  return Copy;
}

Text DevicePathToDisplayText(DevicePathView Path) { return PlatDevicePathToText(Path, {.AllowShortcuts = true}); }
