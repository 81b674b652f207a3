// Booting and resetting from a form.
#include "frontdesk/common/Leaving.h"

#include "frontdesk/bootmanager/Booting.h"
#include "lib/base/Popup.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/BrowserExtension.h"

void ResetCold() { gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr); }

void AnnounceAndReset() {
  EFI_INPUT_KEY Key{};
  while (Key.UnicodeChar != CHAR_CARRIAGE_RETURN)
    Key = PlatPopupBox(EFI_LIGHTGRAY | EFI_BACKGROUND_BLUE,
                       {u"Configuration changed. Reset to apply it Now.", u"Press ENTER to reset"});
  ResetCold();
}

void BootFromForm(LoadOptionRecord& Option, const VideoModes& Video) {
  gST->ConOut->SetAttribute(gST->ConOut, EFI_LIGHTGRAY | EFI_BACKGROUND_BLACK);
  gST->ConOut->ClearScreen(gST->ConOut);
  if (const auto Browser = LocateProtocol<BrowserExtensionProtocol>(); Browser && (*Browser)->IsResetRequired())
    AnnounceAndReset();
  Video.SwitchToBoot();
  BootFromLoadOption(Option);
  Video.SwitchToSetup();
}
