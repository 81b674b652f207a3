// Reading and writing the strings of a package list, by id and language (UEFI 34.3).
#pragma once

#include "uefi/Status.h"

struct EFI_FONT_INFO;

struct EFI_HII_STRING_PROTOCOL {
  static constexpr EFI_GUID Guid = "0FD96974-23AA-4CDC-B9CB-98D17750322A"_guid;

  EFI_STATUS (*NewString)(EFI_HII_STRING_PROTOCOL* This, EFI_HII_HANDLE PackageList, EFI_STRING_ID* StringId,
                          const CHAR8* Language, const CHAR16* LanguageName, const CHAR16* String,
                          const EFI_FONT_INFO* StringFontInfo);
  EFI_STATUS (*GetString)(EFI_HII_STRING_PROTOCOL* This, const CHAR8* Language, EFI_HII_HANDLE PackageList,
                          EFI_STRING_ID StringId, CHAR16* String, UINTN* StringSize, EFI_FONT_INFO** StringFontInfo);
  EFI_STATUS (*SetString)(EFI_HII_STRING_PROTOCOL* This, EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId,
                          const CHAR8* Language, const CHAR16* String, const EFI_FONT_INFO* StringFontInfo);
  EFI_STATUS (*GetLanguages)(EFI_HII_STRING_PROTOCOL* This, EFI_HII_HANDLE PackageList, CHAR8* Languages,
                             UINTN* LanguagesSize);
  EFI_STATUS (*GetSecondaryLanguages)(EFI_HII_STRING_PROTOCOL* This, EFI_HII_HANDLE PackageList,
                                      const CHAR8* PrimaryLanguage, CHAR8* SecondaryLanguages,
                                      UINTN* SecondaryLanguagesSize);
};
static_assert(sizeof(EFI_HII_STRING_PROTOCOL) == 40);
