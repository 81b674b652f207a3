// The front page: the banner, the choice of language, a goto to each form set of its class, Continue and Reset.
#pragma once

#include "frontdesk/common/FormSetOwner.h"
#include "frontdesk/common/PageStrings.h"

// They are the application's own strings as well.
ConstByteSpan FrontPageStrings();

class FrontPage final : FormSetOwner {
 public:
  FrontPage();

  // Returns when the user leaves, with what the browser asks for.
  Result<EFI_BROWSER_ACTION_REQUEST> Show();

 private:
  EFI_STATUS OnCallback(const FormEvent& Event) override;
  EFI_STATUS OnRouteConfig(const CHAR16* Configuration, const CHAR16** Progress) override;

  EFI_STATUS BuildForm();
  EFI_STATUS ReadLanguages();
  EFI_STATUS AppendLanguageChoice(OpcodeStream& Page);
  Result<EFI_STRING_ID> AddLanguageName(const AsciiText& Code);
  EFI_STATUS ChooseLanguage(UINT8 Index);

  PageStrings mStrings{Packages()};
  Vector<AsciiText> mLanguages;
  UINT8 mLanguage = 0;
};
