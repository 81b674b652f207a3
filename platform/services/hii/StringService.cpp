// Strings by list, language and id. An id means the same string in every language of its list.
#include "platform/services/hii/StringService.h"

#include "lib/base/Protocol.h"

StringService::StringService(Database& Lists)
    : EFI_HII_STRING_PROTOCOL{.NewString = Method<&StringService::New>,
                              .GetString = Method<&StringService::Get>,
                              .SetString = Method<&StringService::Set>,
                              .GetLanguages = Method<&StringService::Languages>,
                              .GetSecondaryLanguages = Method<&StringService::SecondaryLanguages>},
      mDatabase(Lists) {}

EFI_STATUS StringService::New(EFI_HII_HANDLE Handle, EFI_STRING_ID* Id, const CHAR8* Language,
                              const CHAR16* LanguageName, const CHAR16* String, const EFI_FONT_INFO* Font) {
  if (Id == nullptr || Language == nullptr || *Language == 0 || String == nullptr || Font != nullptr)
    return EFI_INVALID_PARAMETER;
  StoredList& List = *TRY(mDatabase.Find(Handle));
  // Id 1 is kept for the name of the language.
  const UINTN NewId = std::max<UINTN>(List.LastStringId(), 1) + 1;
  if (NewId > MAX_UINT16)
    return EFI_OUT_OF_RESOURCES;

  if (StoredPackage* const Known = List.FindLanguage(Language)) {
    TRY(Known->Write(NewId, String));
  } else {
    StoredPackage Package = TRY(StoredPackage::OfLanguage(Language, LanguageName));
    TRY(Package.Write(NewId, String));
    TRY(List.Packages.Append(std::move(Package)));
    mDatabase.Announce(EFI_HII_DATABASE_NOTIFY_NEW_PACK, Handle, List.Packages.size() - 1);
  }
  *Id = NewId;
  return EFI_SUCCESS;
}

EFI_STATUS StringService::Get(const CHAR8* Language, EFI_HII_HANDLE Handle, EFI_STRING_ID Id, CHAR16* String,
                              UINTN* Size, EFI_FONT_INFO** Font) {
  if (Language == nullptr || Id == 0 || Size == nullptr || (*Size != 0 && String == nullptr))
    return EFI_INVALID_PARAMETER;
  StoredList& List = *TRY(mDatabase.Find(Handle));
  if (const StoredPackage* const Package = List.FindLanguage(Language); Package != nullptr && Package->Has(Id)) {
    if (Font != nullptr)
      *Font = nullptr;
    return Package->Read(Id, String, Size);
  }
  for (const StoredPackage& Other : List.Packages)
    if (Other.Has(Id))
      return EFI_INVALID_LANGUAGE;
  return EFI_NOT_FOUND;
}

EFI_STATUS StringService::Set(EFI_HII_HANDLE Handle, EFI_STRING_ID Id, const CHAR8* Language, const CHAR16* String,
                              const EFI_FONT_INFO* Font) {
  if (Id == 0 || Language == nullptr || String == nullptr || Font != nullptr)
    return EFI_INVALID_PARAMETER;
  StoredList& List = *TRY(mDatabase.Find(Handle));
  StoredPackage* const Package = List.FindLanguage(Language);
  return Package != nullptr && Id <= List.LastStringId() ? Package->Write(Id, String) : EFI_NOT_FOUND;
}

EFI_STATUS StringService::Languages(EFI_HII_HANDLE Handle, CHAR8* Codes, UINTN* Size) {
  if (Size == nullptr || (*Size != 0 && Codes == nullptr))
    return EFI_INVALID_PARAMETER;
  const StoredList& List = *TRY(mDatabase.Find(Handle));
  AsciiText All;
  for (const StoredPackage& Package : List.Packages)
    if (const AsciiView Code = Package.PrimaryLanguage(); !Code.empty())
      All.Append(All.empty() ? "" : ";").Append(Code);
  TRY(All);
  return All.empty() ? EFI_NOT_FOUND : AnswerSized(All.BytesWithTerminator(), Size, Codes);
}

EFI_STATUS StringService::SecondaryLanguages(EFI_HII_HANDLE Handle, const CHAR8* Primary, CHAR8* Codes, UINTN* Size) {
  if (Primary == nullptr || Size == nullptr || (*Size != 0 && Codes == nullptr))
    return EFI_INVALID_PARAMETER;
  const StoredPackage* const Package = TRY(mDatabase.Find(Handle))->FindLanguage(Primary);
  if (Package == nullptr)
    return EFI_INVALID_LANGUAGE;
  const AsciiText Secondary = TRY(AsciiText(Package->SecondaryLanguages()));
  return AnswerSized(Secondary.BytesWithTerminator(), Size, Codes);
}
