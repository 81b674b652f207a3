// The key notifications. They come between any two steps of the shell, so they only leave a mark.
#include "shell/core/ControlKeys.h"

#include "lib/base/Protocol.h"
#include "shell/core/CorePrint.h"

namespace {

constexpr UINT32 kControlStates[] = {EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED,
                                     EFI_SHIFT_STATE_VALID | EFI_RIGHT_CONTROL_PRESSED};

// A keyboard reports the letter, and a serial terminal the control character.
constexpr CHAR16 ControlCharacter(CHAR16 Letter) { return Letter - u'a' + 1; }

EFI_STATUS OnBreakOrPauseKey(const EFI_KEY_DATA* KeyData) {
  const CHAR16 Character = KeyData->Key.UnicodeChar;
  const UINT32 State = KeyData->KeyState.KeyShiftState;
  const bool WithControl = State == kControlStates[0] || State == kControlStates[1];

  if ((WithControl && Character == u'c') || Character == ControlCharacter(u'c')) {
    const EFI_EVENT Break = ShellInfoObject.NewEfiShellProtocol->ExecutionBreak;
    return Break != nullptr ? gBS->SignalEvent(Break) : EFI_UNSUPPORTED;
  }
  if (WithControl && (Character == u's' || Character == ControlCharacter(u's')))
    ShellInfoObject.OutputHalted = true;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ControlKeys::Listen(CHAR16 Letter) {
  const auto Input = HandleProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(gST->ConsoleInHandle);
  if (!Input) {
    Say(CoreText.NoInputEx);
    return EFI_SUCCESS;
  }

  mConsole = gST->ConsoleInHandle;
  for (const CHAR16 Character : {Letter, ControlCharacter(Letter)}) {
    for (const UINT32 State : kControlStates) {
      const EFI_KEY_DATA Key{.Key = {.UnicodeChar = Character}, .KeyState = {.KeyShiftState = State}};
      void* Handle = nullptr;
      TRY(mNotifyHandles.Reserve(mNotifyHandles.size() + 1));
      TRY((*Input)->RegisterKeyNotify(*Input, &Key, OnBreakOrPauseKey, &Handle));
      TRY(mNotifyHandles.Append(Handle));
    }
  }
  return EFI_SUCCESS;
}

// The protocol is looked for afresh, since the console's driver may have been stopped meanwhile.
ControlKeys::~ControlKeys() {
  if (const auto Input = HandleProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(mConsole))
    for (void* const Handle : mNotifyHandles)
      (*Input)->UnregisterKeyNotify(*Input, Handle);
}
