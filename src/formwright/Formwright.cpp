// Formwright, the display engine: it draws the forms that the form browser hands it and runs their keys and dialogs.
#include "formwright/Dialog.h"
#include "formwright/FormLoop.h"
#include "formwright/Messages.h"
#include "formwright/Popup.h"
#include "lib/base/Debug.h"
#include "lib/base/Protocol.h"
#include "lib/hii/Hii.h"
#include "uefi/protocol/BrowserExtension.h"

namespace {

constexpr FormDisplayProtocol kFormDisplay{ShowForm, ExitScreen, FormDisplayAskSaveChanges};
constexpr EFI_HII_POPUP_PROTOCOL kPopup{EFI_HII_POPUP_PROTOCOL_REVISION, FormDisplayCreatePopup};

// Starts null, so the first installation creates the handle, and Unload needs that same one to
// take the protocols off again.
EFI_HANDLE mHandle;

void AddHotKey(const BrowserExtensionProtocol& Browser, UINT16 ScanCode, UINT32 Action, EFI_STRING_ID Help) {
  const EFI_INPUT_KEY Key{ScanCode, CHAR_NULL};
  CHAR16* const HelpText = FetchEngineString(Help).Release();
  // The text has been released from its owner, so it must be freed here when the browser refuses
  // the key; without a text no key is registered.
  if (HelpText != nullptr &&
      EFI_ERROR(Browser.AddBrowserHotKey(&Key, Action, EFI_HII_DEFAULT_CLASS_STANDARD, HelpText)))
    PlatPoolFree(HelpText);
}

// Gives up if the protocols cannot be removed, before anything is freed, so that protocols still
// in use keep their messages.
EFI_STATUS Unload(EFI_HANDLE) {
  TRY(gBS->UninstallMultipleProtocolInterfaces(mHandle, &FormDisplayProtocol::Guid, &kFormDisplay,
                                               &EFI_HII_POPUP_PROTOCOL::Guid, &kPopup, nullptr));
  ForgetForms();
  WithdrawMessages();
  return EFI_SUCCESS;
}

// The protocols go in last, since callers may use them from that moment and their dialogs need the
// messages.
EFI_STATUS Start() {
  LocateHiiServices();
  TRY(PublishMessages());
  TRY(SetUnloadHandler(Unload));
  return gBS->InstallMultipleProtocolInterfaces(&mHandle, &FormDisplayProtocol::Guid, &kFormDisplay,
                                                &EFI_HII_POPUP_PROTOCOL::Guid, &kPopup, nullptr);
}

}  // namespace

EFI_STATUS FormwrightEntry(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  ASSERT_EFI_ERROR(Start());
  if (const auto Browser = LocateProtocol<BrowserExtensionProtocol>()) {
    AddHotKey(**Browser, SCAN_F10, USER_ACTION_SAVE, EngineText.SaveKey);
    AddHotKey(**Browser, SCAN_F9, USER_ACTION_DEFAULTS, EngineText.DefaultsKey);
  }
  return EFI_SUCCESS;
}
