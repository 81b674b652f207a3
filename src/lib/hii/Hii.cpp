// Package lists, languages and strings, through the platform's HII protocols.
#include "lib/hii/Hii.h"

#include "lib/base/Debug.h"
#include "lib/base/Language.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "lib/hii/Packages.h"

EFI_HII_STRING_PROTOCOL* gHiiString;
EFI_HII_DATABASE_PROTOCOL* gHiiDatabase;
EFI_HII_CONFIG_ROUTING_PROTOCOL* gHiiConfigRouting;
EFI_HII_FONT_PROTOCOL* gHiiFont;
EFI_HII_IMAGE_PROTOCOL* gHiiImage;

namespace {

// Sizes in bytes that most answers fit in, which saves asking for the size first.
constexpr UINTN kUsualLanguagesSize = 32;
constexpr UINTN kUsualStringSize = 256;

// Such a "language" holds keywords for programs, which must not be overwritten with text for people.
constexpr AsciiView kKeywordLanguagePrefix = "x-UEFI";

template <class Protocol>
Protocol* RequiredProtocol() {
  const auto Found = LocateProtocol<Protocol>();
  const EFI_STATUS Status = StatusOf(Found);
  ASSERT(!EFI_ERROR(Status));
  return *Found;
}

template <class Char>
Result<BasicText<Char>> QueryText(auto Query, UINTN FirstGuess) {
  Vector<Char> Answer = TRY(QuerySized<Char>(Query, FirstGuess));
  if (Answer.empty() || Answer.back() != 0)
    TRY(Answer.Append(0));
  return BasicText<Char>::Adopt(Answer.Release());
}

}  // namespace

void LocateHiiServices() {
  gHiiString = RequiredProtocol<EFI_HII_STRING_PROTOCOL>();
  gHiiDatabase = RequiredProtocol<EFI_HII_DATABASE_PROTOCOL>();
  gHiiConfigRouting = RequiredProtocol<EFI_HII_CONFIG_ROUTING_PROTOCOL>();
  gHiiFont = LocateProtocol<EFI_HII_FONT_PROTOCOL>(EFI_HII_FONT_PROTOCOL_GUID).value_or(nullptr);
  gHiiImage = LocateProtocol<EFI_HII_IMAGE_PROTOCOL>(EFI_HII_IMAGE_PROTOCOL_GUID).value_or(nullptr);
}

Result<PublishedPackageList> PublishPackageList(const EFI_GUID& PackageListGuid, EFI_HANDLE DriverHandle,
                                                std::initializer_list<ConstByteSpan> Arrays) {
  PackageListBuilder Builder(PackageListGuid);
  bool AnyPackage = false;
  for (const ConstByteSpan Array : Arrays) {
    Reader Packages(TRY(Slice(Array, 0, TRY(ReadAt<UINT32>(Array)))));
    TRY(Packages.Read<UINT32>());
    Builder.Add(Packages.Rest());
    AnyPackage |= !Packages.AtEnd();
  }
  if (!AnyPackage)
    return Failure(EFI_INVALID_PARAMETER);

  const Buffer List = TRY(Builder.Finish());
  EFI_HII_HANDLE Handle = nullptr;
  TRY(gHiiDatabase->NewPackageList(gHiiDatabase, HiiPackageList{List}.Get(), DriverHandle, &Handle));
  return PublishedPackageList(Handle);
}

void WithdrawPackageList(EFI_HII_HANDLE HiiHandle) {
  ASSERT(HiiHandle != nullptr);
  ASSERT_EFI_ERROR(gHiiDatabase->RemovePackageList(gHiiDatabase, HiiHandle));
}

Result<Vector<EFI_HII_HANDLE>> ListHiiHandles() {
  return QuerySized<EFI_HII_HANDLE>([](UINTN* Size, EFI_HII_HANDLE* Handles) {
    return gHiiDatabase->ListPackageLists(gHiiDatabase, EFI_HII_PACKAGE_TYPE_ALL, nullptr, Size, Handles);
  });
}

Result<Buffer> ExportPackageList(EFI_HII_HANDLE HiiHandle) {
  return QuerySized([&](UINTN* Size, UINT8* List) {
    return gHiiDatabase->ExportPackageLists(gHiiDatabase, HiiHandle, Size,
                                            reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(List));
  });
}

Result<AsciiText> ReadSupportedLanguages(EFI_HII_HANDLE HiiHandle) {
  ASSERT(HiiHandle != nullptr);
  const auto Query = [&](UINTN* Size, CHAR8* Languages) {
    return gHiiString->GetLanguages(gHiiString, HiiHandle, Languages, Size);
  };
  return QueryText<CHAR8>(Query, kUsualLanguagesSize);
}

Result<Text> LookupHiiString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, AsciiView Language) {
  ASSERT(StringId != 0);
  AsciiText Best = TRY(ReadSupportedLanguages(HiiHandle));
  // With one language there is nothing to choose, and no variable to read for every message.
  if (Best.View().contains(';'))
    Best.Assign(PlatBestLanguage(Best, LanguageForm::Rfc4646, {Language, PlatformLanguage(), Best}));
  TRY(Best);
  if (Best.empty())
    return Failure(EFI_NOT_FOUND);

  const auto Query = [&](UINTN* Size, CHAR16* String) {
    return gHiiString->GetString(gHiiString, Best.CStr(), HiiHandle, StringId, String, Size, nullptr);
  };
  return QueryText<CHAR16>(Query, kUsualStringSize);
}

Result<EFI_STRING_ID> StoreHiiString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, TextView String) {
  const AsciiText Supported = TRY(ReadSupportedLanguages(HiiHandle));
  Text Terminated = TRY(Text(String));
  const Finally Wipe([&] { WipeBytes(BytesOfElements(std::span(Terminated.begin(), Terminated.size()))); });
  bool Written = false;
  for (AsciiView Rest = Supported; !Rest.empty();) {
    const AsciiText Language = TRY(AsciiText(TakeUntil(Rest, ';')));
    if (Language.View().starts_with(kKeywordLanguagePrefix))
      continue;
    if (StringId == 0)
      TRY(gHiiString->NewString(gHiiString, HiiHandle, &StringId, Language.CStr(), nullptr, Terminated.CStr(),
                                nullptr));
    else
      TRY(gHiiString->SetString(gHiiString, HiiHandle, StringId, Language.CStr(), Terminated.CStr(), nullptr));
    Written = true;
  }
  if (!Written)
    return Failure(EFI_NOT_FOUND);
  return StringId;
}
