// The HII string protocol (UEFI 34.3). Every string is in the system font.
#pragma once

#include "platform/services/hii/Database.h"
#include "uefi/protocol/HiiString.h"

class StringService : public EFI_HII_STRING_PROTOCOL, Pinned {
 public:
  explicit StringService(Database& Lists);

 private:
  EFI_STATUS New(EFI_HII_HANDLE Handle, EFI_STRING_ID* Id, const CHAR8* Language, const CHAR16* LanguageName,
                 const CHAR16* String, const EFI_FONT_INFO* Font);
  EFI_STATUS Get(const CHAR8* Language, EFI_HII_HANDLE Handle, EFI_STRING_ID Id, CHAR16* String, UINTN* Size,
                 EFI_FONT_INFO** Font);
  EFI_STATUS Set(EFI_HII_HANDLE Handle, EFI_STRING_ID Id, const CHAR8* Language, const CHAR16* String,
                 const EFI_FONT_INFO* Font);
  EFI_STATUS Languages(EFI_HII_HANDLE Handle, CHAR8* Codes, UINTN* Size);
  EFI_STATUS SecondaryLanguages(EFI_HII_HANDLE Handle, const CHAR8* Primary, CHAR8* Codes, UINTN* Size);

  Database& mDatabase;
};
