// The front page's form set and its callback.
#include "frontdesk/frontpage/FrontPage.h"

#include "frontdesk/bootmanager/Reporting.h"
#include "frontdesk/common/FormSetLinks.h"
#include "frontdesk/common/Leaving.h"
#include "frontdesk/frontpage/Banner.h"
#include "frontdesk/frontpage/FrontPageMessages.h"
#include "lib/base/Language.h"
#include "lib/base/Strings.h"

namespace {

constexpr EFI_GUID kVendorGuid = "8E6D99EE-7531-48F8-8745-7F6144468FF2"_guid;
constexpr EFI_FORM_ID kForm = 0x1000;
constexpr EFI_QUESTION_ID kContinue = 0x1000, kReset = 0x1001, kLanguage = 0x1002, kFirstLink = 0x2000;

constexpr AsciiView kDefaultLanguages = "en;fr;en-US;fr-FR";
constexpr UINTN kMostLanguages = 256;  // The question's value is a byte.
constexpr EFI_STRING_ID kLanguageName = 1;

using enum BannerAlignment;

// clang-format off
constexpr auto kForms = Ifr::FormPackage(Ifr::FormSet(
    {START_SCREEN_FORMSET_GUID, FrontPageText.Title, FrontPageText.NoHelp}, Ifr::Classes(START_SCREEN_FORMSET_GUID),
    Ifr::Form(kForm, FrontPageText.Title,
        Ifr::Banner(FrontPageText.Product, 1, Left),
        Ifr::Banner(FrontPageText.Processor, 2, Left), Ifr::Banner(FrontPageText.Speed, 2, Right),
        Ifr::Banner(FrontPageText.Firmware, 3, Left),  Ifr::Banner(FrontPageText.Memory, 3, Right),
        Ifr::Banner(FrontPageText.Line4Left, 4, Left), Ifr::Banner(FrontPageText.Line4Right, 4, Right),
        Ifr::Banner(FrontPageText.Line5Left, 5, Left), Ifr::Banner(FrontPageText.Line5Right, 5, Right),
        Ifr::Label(kForm), Ifr::Label(kEndLabel))));
// clang-format on

constexpr auto kStrings = StringPackages<kEnglishAndFrench, FrontPageMessages>();

}  // namespace

ConstByteSpan FrontPageStrings() { return kStrings; }

FrontPage::FrontPage() : FormSetOwner(START_SCREEN_FORMSET_GUID, kVendorGuid) {}

Result<EFI_BROWSER_ACTION_REQUEST> FrontPage::Show() {
  TRY(Publish(kForms, kStrings));
  FillBanner(Packages());
  TRY(BuildForm());
  EmitStatusCode(EFI_PROGRESS_CODE, kCodeInputWait);
  return SendForm().value_or(EFI_BROWSER_ACTION_REQUEST_NONE);
}

EFI_STATUS FrontPage::BuildForm() {
  OpcodeStream Page;
  Page.AppendLabelOpcode(kForm);
  TRY(ReadLanguages());
  TRY(AppendLanguageChoice(Page));
  Page.AppendSubtitleOpcode(FrontPageText.Blank);
  EFI_QUESTION_ID Id = kFirstLink;
  for (const auto Links = TRY(ReadFormSetOfClass(FrontPageEntryClassGuid)); const FormSetLink& Link : Links)
    TRY(AppendFormSetLink(Page, mStrings, Link, Id++, FrontPageText.Missing));
  Page.AppendSubtitleOpcode(FrontPageText.Blank);
  Page.AppendActionOpcode(kContinue, FrontPageText.Continue, FrontPageText.Continue);
  Page.AppendActionOpcode(kReset, FrontPageText.Reset, FrontPageText.Reset);
  return UpdateForm(kForm, Page);
}

EFI_STATUS FrontPage::ReadLanguages() {
  const auto Variable = PlatGlobalVariableReadAlloc(u"PlatformLangCodes");
  AsciiView Codes = Variable ? BoundedView(ViewAsArray<CHAR8>(*Variable).data(), Variable->size()) : "";
  if (Codes.find_first_not_of(';') == AsciiView::npos)
    Codes = kDefaultLanguages;
  while (!Codes.empty() && mLanguages.size() < kMostLanguages)
    if (const AsciiView Code = TakeUntil(Codes, ';'); !Code.empty())
      TRY(mLanguages.Append(TRY(AsciiText(Code))));
  return EFI_SUCCESS;
}

EFI_STATUS FrontPage::AppendLanguageChoice(OpcodeStream& Page) {
  const AsciiText Current = PlatformLanguage();
  OpcodeStream Options;
  for (UINTN Index = 0; Index < mLanguages.size(); ++Index) {
    const bool IsCurrent = mLanguages[Index] == Current;
    if (IsCurrent)
      mLanguage = Index;
    Options.AppendOptionOpcode(TRY(AddLanguageName(mLanguages[Index])), IsCurrent ? EFI_IFR_OPTION_DEFAULT : 0,
                               EFI_IFR_TYPE_NUM_SIZE_8, Index);
  }
  Page.AppendOneOfOpcode({.Id = kLanguage,
                          .Prompt = FrontPageText.Language,
                          .Help = FrontPageText.LanguageHelp,
                          .Flags = EFI_IFR_FLAG_CALLBACK},
                         EFI_IFR_NUMERIC_SIZE_1, Options);
  return EFI_SUCCESS;
}

// A language that we have no strings for goes by its code.
Result<EFI_STRING_ID> FrontPage::AddLanguageName(const AsciiText& Code) {
  const auto Name = QuerySized<CHAR16>([&](UINTN* Size, CHAR16* String) {
    return gHiiString->GetString(gHiiString, Code.CStr(), Packages(), kLanguageName, String, Size, nullptr);
  });
  return Name ? mStrings.Add(BoundedView(Name->data(), Name->size())) : mStrings.Add(PlatAsciiToStr(Code));
}

EFI_STATUS FrontPage::ChooseLanguage(UINT8 Index) {
  if (Index >= mLanguages.size())
    return EFI_INVALID_PARAMETER;
  if (EFI_ERROR(WriteVariable(u"PlatformLang", EFI_GLOBAL_VARIABLE, kVariableNvBsRt,
                              mLanguages[Index].BytesWithTerminator())))
    return EFI_DEVICE_ERROR;
  mLanguage = Index;
  return EFI_SUCCESS;
}

EFI_STATUS FrontPage::OnCallback(const FormEvent& Event) {
  if (Event.Question < kContinue || Event.Question > kLanguage)
    return EFI_UNSUPPORTED;
  if (Event.Action == EFI_BROWSER_ACTION_RETRIEVE && Event.Question == kLanguage && Event.Value != nullptr) {
    Event.Value->u8 = mLanguage;
    return EFI_SUCCESS;
  }
  if (Event.Action != EFI_BROWSER_ACTION_CHANGED)
    return EFI_UNSUPPORTED;
  if (!Event.IsComplete())
    return EFI_INVALID_PARAMETER;

  if (Event.Question == kLanguage)
    return ChooseLanguage(Event.Value->u8);
  if (Event.Question == kReset)
    ResetCold();
  *Event.Request = EFI_BROWSER_ACTION_REQUEST_EXIT;
  return EFI_SUCCESS;
}

EFI_STATUS FrontPage::OnRouteConfig(const CHAR16* Configuration, const CHAR16** Progress) {
  return Configuration == nullptr || Progress == nullptr ? EFI_INVALID_PARAMETER : EFI_NOT_FOUND;
}
