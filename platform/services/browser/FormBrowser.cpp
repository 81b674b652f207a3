// The driver that offers the form browser protocol and its extension.
#include "lib/base/Function.h"
#include "lib/base/Protocol.h"
#include "lib/hii/Hii.h"
#include "platform/services/browser/Session.h"
#include "uefi/protocol/BrowserExtension.h"

namespace {

// A callback may send a form whose callback sends another; the stack must last.
constexpr UINTN kDeepestSession = 8;

struct Browser {
  ~Browser() {
    if (Listener != nullptr)
      gHiiDatabase->UnregisterPackageNotify(gHiiDatabase, Listener);
  }

  List<HotKey> Keys;
  UINTN Sessions = 0;
  EFI_HANDLE Listener = nullptr;
  InstalledProtocol InstalledBrowser, InstalledExtension;
};

Owned<Browser> mBrowser;

// Each package list that has the form set is shown in its turn.
EFI_STATUS SendForm(EFI_FORM_BROWSER2_PROTOCOL*, const EFI_HII_HANDLE* Handles, UINTN HandleCount,
                    const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId, const EFI_SCREEN_DESCRIPTOR* Screen,
                    EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  if (Handles == nullptr || std::find(Handles, Handles + HandleCount, nullptr) != Handles + HandleCount)
    return EFI_INVALID_PARAMETER;
  const auto Display = LocateProtocol<FormDisplayProtocol>();
  if (!Display)
    return EFI_UNSUPPORTED;
  if (mBrowser->Sessions == kDeepestSession)
    return EFI_OUT_OF_RESOURCES;
  if (mBrowser->Sessions == 0)
    gResetRequired = false;
  const ScopedValue Running(mBrowser->Sessions, mBrowser->Sessions + 1);

  EFI_STATUS Outcome = EFI_NOT_FOUND;
  for (const EFI_HII_HANDLE Each : std::span(Handles, HandleCount)) {
    const EFI_STATUS Status = Session(**Display, mBrowser->Keys, Screen).Run(Each, FormSetGuid, FormId);
    if (Status != EFI_NOT_FOUND)
      Outcome = Status;
    if (Status != EFI_NOT_FOUND && EFI_ERROR(Status))
      break;
  }
  if (ActionRequest != nullptr)
    *ActionRequest = gResetRequired ? EFI_BROWSER_ACTION_REQUEST_RESET : EFI_BROWSER_ACTION_REQUEST_NONE;
  return Outcome;
}

EFI_STATUS BrowserCallback(EFI_FORM_BROWSER2_PROTOCOL*, UINTN* Size, CHAR16* Data, BOOLEAN Retrieve,
                           const EFI_GUID* Guid, const CHAR16* Name) {
  if (Size == nullptr || (Data == nullptr && !Retrieve))
    return EFI_INVALID_PARAMETER;
  return FormSet::Exchange(Size, Data, Retrieve, Guid, Name);
}

EFI_STATUS AddBrowserHotKey(const EFI_INPUT_KEY* Key, UINT32 Action, EFI_DEFAULT_ID DefaultId, CHAR16* HelpText) {
  if (Key == nullptr || Key->UnicodeChar != 0 || HelpText == nullptr)
    return EFI_INVALID_PARAMETER;
  HotKey* Entry = mBrowser->Keys.Find([Key](const HotKey& Each) { return Each.Key.ScanCode == Key->ScanCode; });
  if (Entry == nullptr)
    Entry = &mBrowser->Keys.Append(TRY(Make<HotKey>()));
  Entry->Key = *Key;
  Entry->Action = Action;
  Entry->DefaultId = DefaultId;
  Entry->HelpText.Reset(HelpText);
  return EFI_SUCCESS;
}

constexpr EFI_FORM_BROWSER2_PROTOCOL kProtocol{SendForm, BrowserCallback};
constexpr BrowserExtensionProtocol kExtension{AddBrowserHotKey, []() -> BOOLEAN { return gResetRequired; }};

EFI_STATUS OnFormsChanged(UINT8, const EFI_GUID*, const EFI_HII_PACKAGE_HEADER*, EFI_HII_HANDLE HiiHandle,
                          EFI_HII_DATABASE_NOTIFY_TYPE) {
  FormSet::NoteUpdate(HiiHandle);
  return EFI_SUCCESS;
}

EFI_STATUS Unload(EFI_HANDLE) {
  if (mBrowser->Sessions != 0)
    return EFI_ACCESS_DENIED;
  mBrowser = {};
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS FormBrowserEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  LocateHiiServices();
  TRY(SetUnloadHandler(Unload));
  Owned<Browser> New = TRY(Make<Browser>());
  // An update announces the removal of the old forms too.
  TRY(gHiiDatabase->RegisterPackageNotify(gHiiDatabase, EFI_HII_PACKAGE_FORMS, nullptr, OnFormsChanged,
                                          EFI_HII_DATABASE_NOTIFY_REMOVE_PACK, &New->Listener));
  New->InstalledBrowser = TRY(InstalledProtocol::Install<EFI_FORM_BROWSER2_PROTOCOL>(ImageHandle, &kProtocol));
  New->InstalledExtension = TRY(InstalledProtocol::Install<BrowserExtensionProtocol>(ImageHandle, &kExtension));
  mBrowser = std::move(New);
  return EFI_SUCCESS;
}
