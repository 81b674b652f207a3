// The engine's two string packages, and the copies that it keeps of their strings.
#include "formwright/Messages.h"

#include "lib/hii/Hii.h"

namespace {

constexpr EFI_GUID kLibraryPackageGuid = "99FDC8FD-849B-4EBA-AD13-FB9699C90A4D"_guid;
constexpr EFI_GUID kEnginePackageGuid = "E38C1029-E38F-45B9-8F0D-E2E60BC9B262"_guid;
constexpr auto kLibraryStrings = StringPackages<kEnglishAndFrench, LibraryMessages>();
constexpr auto kEngineStrings = StringPackages<kEnglishAndFrench, EngineMessages>();

struct KeptPackage {
  EFI_STATUS Publish(const EFI_GUID& Guid, ConstByteSpan Packages, EFI_STRING_ID LastId) {
    List = TRY(PublishPackageList(Guid, nullptr, {Packages}));
    TRY(Strings.Resize(LastId + 1));
    for (EFI_STRING_ID Id = 0; Id <= LastId; ++Id)
      Strings[Id] = TRY(FetchString(List, Id));
    return EFI_SUCCESS;
  }

  PublishedPackageList List;
  Vector<Text> Strings;  // by id
};

KeptPackage mLibrary;
KeptPackage mEngine;

}  // namespace

EFI_STATUS PublishMessages() {
  TRY(mLibrary.Publish(kLibraryPackageGuid, kLibraryStrings, LibraryText.SaveAnswers));
  return mEngine.Publish(kEnginePackageGuid, kEngineStrings, EngineText.InfoTitle);
}

void WithdrawMessages() {
  mEngine = {};
  mLibrary = {};
}

TextView EngineString(EFI_STRING_ID Id) { return mEngine.Strings[Id]; }
TextView LibraryString(EFI_STRING_ID Id) { return mLibrary.Strings[Id]; }

Text FetchString(EFI_HII_HANDLE Package, EFI_STRING_ID Id) {
  if (Id == 0)
    return {};
  if (Package != nullptr)
    if (Result<Text> Found = LookupHiiString(Package, Id))
      return *std::move(Found);
  return Text(u"!");
}

Text FetchEngineString(EFI_STRING_ID Id) { return FetchString(mEngine.List, Id); }
