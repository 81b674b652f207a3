// Something to boot: it shows its load options and waits for a key. "f" makes it fail, "d" delete Boot0001, and "r"
// reset the machine.
#include "lib/base/Popup.h"
#include "lib/base/Protocol.h"
#include "lib/base/Text.h"
#include "lib/base/Variable.h"
#include "uefi/protocol/LoadedImage.h"

EFI_STATUS GuestEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  const auto* const Self = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle));
  const Text Options = TextFromBytes({static_cast<const UINT8*>(Self->LoadOptions), Self->LoadOptionsSize});
  gST->ConOut->OutputString(gST->ConOut, Format(u"Guest(%s)\n", Options).CStr());
  const CHAR16 Key = WaitForKeyStroke().UnicodeChar;
  if (Key == u'd')
    DeleteVariable(u"Boot0001", EFI_GLOBAL_VARIABLE);
  if (Key == u'r')
    gRT->ResetSystem(EfiResetCold, EFI_ABORTED, 0, nullptr);
  return Key == u'f' ? EFI_DEVICE_ERROR : EFI_SUCCESS;
}
