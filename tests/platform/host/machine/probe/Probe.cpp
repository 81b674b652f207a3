// An application that does one thing to the machine, chosen by the last word of its load options.
#include "lib/base/Debug.h"
#include "lib/base/Protocol.h"
#include "lib/base/Services.h"
#include "uefi/protocol/LoadedImage.h"
#include "uefi/protocol/SimpleTextInput.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

// Does one small thing to the machine per start, so that a test can watch the effect from outside.
// ProbeMain compares the end of its load options with one word after another and returns what the
// matching helper returns. Without a matching word it only counts the start. The marker GUID names
// whatever the helpers leave behind, both the protocol and the variables.
constexpr EFI_GUID kMarker = "5D0C2E0B-7A41-4C0F-9C53-1B6E8A2F4D77"_guid;

// Lives as long as the loaded image: the first plain start makes it 1 and succeeds, a second start
// of the same image makes it 2 and gets EFI_ALREADY_STARTED.
UINTN mStarts;

EFI_STATUS EchoUntilEnter() {
  void* Held = nullptr;
  TRY(gBS->AllocatePool(EfiBootServicesData, 1, &Held));
  // The key is echoed before the loop looks at it, so Enter is printed too.
  for (EFI_INPUT_KEY Key{}; Key.UnicodeChar != u'\r';) {
    UINTN Index = 0;
    TRY(gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &Index));
    TRY(gST->ConIn->ReadKeyStroke(gST->ConIn, &Key));
    const CHAR16 Echo[] = {Key.UnicodeChar, 0};
    gST->ConOut->OutputString(gST->ConOut, Echo);
  }
  return gBS->FreePool(Held);
}

EFI_STATUS Leak() {
  void* Block = nullptr;
  EFI_EVENT Timer = nullptr;
  EFI_HANDLE Handle = nullptr;
  TRY(gBS->AllocatePool(EfiBootServicesData, 77, &Block));
  TRY(gBS->CreateEvent(
      EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [](EFI_EVENT, void*) { ++mStarts; }, nullptr, &Timer));
  // Nothing cancels the timer, so it is still armed when the function returns, and its callback
  // lies in this image's code.
  TRY(gBS->SetTimer(Timer, TimerPeriodic, 0));
  return gBS->InstallProtocolInterface(&Handle, &kMarker, EFI_NATIVE_INTERFACE, nullptr);
}

EFI_STATUS ExitWithData() {
  CHAR16* Data = nullptr;
  // Three characters and the terminator make 8 bytes. The data must come from pool, because
  // whoever started the image frees it.
  TRY(gBS->AllocatePool(EfiBootServicesData, sizeof(u"bye"), reinterpret_cast<void**>(&Data)));
  gBS->CopyMem(Data, u"bye", sizeof(u"bye"));
  gBS->Exit(gImageHandle, EFI_NO_MEDIA, sizeof(u"bye"), Data);
  return EFI_SUCCESS;
}

// A variable of each kind tells what the reset has left.
EFI_STATUS ResetOnce() {
  // Size 0 with no attributes deletes a variable, which succeeds only if it existed.
  const auto Forget = [](const CHAR16* Name) { return gRT->SetVariable(Name, &kMarker, 0, 0, nullptr); };
  // Kept is missing on the first start, so both variables are written and the machine resets. On
  // the next start Kept is found and deleted, and the result tells of Lost: EFI_NOT_FOUND if the
  // reset dropped the volatile variable. Neither remains, so a further start begins afresh.
  if (Forget(u"Kept") == EFI_SUCCESS)
    return Forget(u"Lost");
  TRY(gRT->SetVariable(u"Kept", &kMarker, EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_NON_VOLATILE, 1, "x"));
  TRY(gRT->SetVariable(u"Lost", &kMarker, EFI_VARIABLE_BOOTSERVICE_ACCESS, 1, "x"));
  gRT->ResetSystem(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
  return EFI_DEVICE_ERROR;
}

// As a kernel that panics at every start does.
EFI_STATUS ResetEveryTime() {
  gRT->ResetSystem(EfiResetCold, EFI_ABORTED, 0, nullptr);
  return EFI_DEVICE_ERROR;
}

}  // namespace

extern "C" [[gnu::visibility("default")]] const EFI_GUID ImagePackageList = kMarker;

EFI_STATUS ProbeMain(EFI_HANDLE Image, EFI_SYSTEM_TABLE*) {
  const auto* Loaded = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Image));
  // Absent options count as an empty string, which matches no word.
  const std::u16string_view Options = Loaded->LoadOptions ? static_cast<const CHAR16*>(Loaded->LoadOptions) : u"";
  if (Options.ends_with(u"echo"))
    return EchoUntilEnter();
  if (Options.ends_with(u"leak"))
    return Leak();
  if (Options.ends_with(u"exit"))
    return ExitWithData();
  if (Options.ends_with(u"reset"))
    return ResetOnce();
  if (Options.ends_with(u"reboot"))
    return ResetEveryTime();
  ASSERT(!Options.ends_with(u"assert"));
  return ++mStarts == 1 ? EFI_SUCCESS : EFI_ALREADY_STARTED;
}
