// Publishes the strings first, so that a form can be written with its texts in place.
#include "tests/support/forms/FormOwner.h"

#include "lib/base/DevicePathText.h"
#include "lib/hii/Packages.h"
#include "lib/hii/StringTable.h"

namespace {

// Publishes a form set on a handle of its own and serves the settings behind it. The constructor
// installs a device path and the config access protocol and publishes a package list with strings;
// Say adds texts to that list, and Publish wraps the given opcodes into a form package and updates
// the list with it. Extract, Route and CallBack are reached through the protocol: each notes the
// call in the history, then consults the hooks that a test can replace.
struct OwnerMessages : StringTable {
  EFI_STRING_ID Title = Add(2, u"Test");
};
constexpr OwnerMessages OwnerText;
constexpr auto kStrings = StringPackages<kEnglishOnly, OwnerMessages>();

}  // namespace

FormOwner::FormOwner(ByteSpan Settings, UINT32 Number)
    : EFI_HII_CONFIG_ACCESS_PROTOCOL{Method<&FormOwner::Extract>, Method<&FormOwner::Route>,
                                     Method<&FormOwner::CallBack>},
      mSettings(Settings),
      mPath(PlatDevicePathFromText(Format(u"Ctrl(%d)", Number)).value()) {
  // Must come first: publishing and the later methods use the HII protocols that this locates.
  LocateHiiServices();
  mInstalledPath = InstalledProtocol::Install<EFI_DEVICE_PATH_PROTOCOL>(nullptr, mPath.Raw()).value();
  // Goes on the handle of the path, which is also the list's driver handle, where a form browser
  // looks for config access. The members are destroyed in reverse, so the list goes before the
  // protocols.
  mInstalledAccess = InstalledProtocol::Install<EFI_HII_CONFIG_ACCESS_PROTOCOL>(mInstalledPath.Handle(), this).value();
  mList = PublishPackageList(kGuid, mInstalledPath.Handle(), {kStrings}).value();
}

EFI_STRING_ID FormOwner::Say(TextView String) { return StoreHiiString(mList, 0, String).value(); }

void FormOwner::Publish(ConstByteSpan Content) {
  // Open leaves the scope of the form set open, so that Content falls inside it; the End in Tail
  // closes it.
  const auto Head = Ifr::Join(
      Ifr::Open(Ifr::Opcode(EFI_IFR_FORM_SET{.Guid = kGuid, .FormSetTitle = OwnerText.Title})),
      Ifr::Opcode(EFI_IFR_VARSTORE{.Guid = kGuid, .VarStoreId = kStore, .Size = static_cast<UINT16>(mSettings.size())},
                  std::to_array("Settings")));
  const auto Tail = Ifr::End();
  // The length counts the header too: 4 bytes of header, 50 of head, 20 of content and 2 of tail
  // make 76. The pieces must be added in this order, without gaps.
  const auto Header = EFI_HII_PACKAGE_HEADER::Of(
      EFI_HII_PACKAGE_FORMS, sizeof(EFI_HII_PACKAGE_HEADER) + Head.size() + Content.size() + Tail.size());
  PackageListBuilder Builder(kGuid);
  for (const ConstByteSpan Piece : {BytesOf(Header), ConstByteSpan(Head), Content, ConstByteSpan(Tail)})
    Builder.Add(Piece);
  gHiiDatabase->UpdatePackageList(gHiiDatabase, mList, ViewAt<EFI_HII_PACKAGE_LIST_HEADER>(Builder.Finish().value()));
}

EFI_STATUS FormOwner::Extract(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results) {
  Record("extract");
  // A failing hook ends the call here, before any result is made, yet the call is already in the
  // history.
  TRY(BeforeExtracting());
  return gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Request, mSettings.data(), mSettings.size(), Results,
                                          Progress);
}

EFI_STATUS FormOwner::Route(const CHAR16* Configuration, const CHAR16** Progress) {
  Record("route");
  TRY(BeforeStoring());
  // ConfigToBlock writes to the size it is given, so it gets a copy.
  UINTN Size = mSettings.size();
  TRY(gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Configuration, mSettings.data(), &Size, Progress));
  AfterStoring();
  return EFI_SUCCESS;
}

EFI_STATUS FormOwner::CallBack(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID Id, UINT8, EFI_IFR_TYPE_VALUE* Value,
                               EFI_BROWSER_ACTION_REQUEST* Request) {
  constexpr const char* kNames[] = {"changing ", "changed ", "retrieve ", "open ", "close ", "submitted "};
  // The names are indexed by action: action 1 on question 3 is noted as "changed 3". Actions
  // beyond the table are the requests for default values.
  Record((Action < std::size(kNames) ? kNames[Action] : "default ") + std::to_string(Id));
  // Value and Request are passed on as references, so a callback can change the caller's own;
  // neither pointer may be null.
  return OnCallback({Action, Id, *Value, *Request});
}
