// The simple text input and input-ex protocols on a terminal's keyboard (UEFI 12.2, 12.3).
#include "platform/host/devices/console/TextInput.h"

#include <poll.h>

#include <algorithm>
#include <utility>

#include "lib/base/Protocol.h"
#include "lib/base/Result.h"
#include "platform/host/Machine.h"

namespace {

// The editors never wait for a key: they poll. Polls this close together count as waiting, and after so many of them
// the machine dozes between one and the next.
constexpr std::chrono::milliseconds kPollingPause(200);
constexpr UINTN kPollsBeforeDozing = 100;
constexpr int kDozeMilliseconds = 100;

// Stricter than Matches: this tells whether two registrations are the same, so one with a shift
// state and one without are kept apart.
bool IsSameKey(const EFI_KEY_DATA& First, const EFI_KEY_DATA& Second) {
  return First.Key == Second.Key && First.KeyState.KeyShiftState == Second.KeyState.KeyShiftState &&
         First.KeyState.KeyToggleState == Second.KeyState.KeyToggleState;
}

// A registration without a shift state takes any. A terminal does not report the toggle state.
bool Matches(const EFI_KEY_DATA& Registered, const EFI_KEY_DATA& Struck) {
  const UINT32 Shift = Registered.KeyState.KeyShiftState;
  // A registration of c without a shift state is met by both c and Ctrl-C; one with the left
  // Control key is met by Ctrl-C alone.
  return Registered.Key == Struck.Key && (Shift == 0 || Shift == Struck.KeyState.KeyShiftState);
}

}  // namespace

// Both protocols draw on the one queue in mKeys, so a key read through either is gone for the
// other. Their events stay null until Start creates them.
TextInput::TextInput(Terminal& Terminal)
    : EFI_SIMPLE_TEXT_INPUT_PROTOCOL{Method<&TextInput::OnReset>, Method<&TextInput::OnReadKeyStroke>},
      EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL{Method<&TextInput::OnReset>,
                                        Method<&TextInput::OnReadKeyStrokeEx>,
                                        nullptr,
                                        Method<&TextInput::OnSetState>,
                                        Method<&TextInput::OnRegisterKeyNotify>,
                                        Method<&TextInput::OnUnregisterKeyNotify>},
      mTerminal(Terminal) {}

EFI_STATUS TextInput::Start(EFI_SYSTEM_TABLE& System) {
  mBoot = System.BootServices;
  mRuntime = System.RuntimeServices;
  // With EVT_NOTIFY_WAIT the firmware calls OnKeyWanted when an unsignalled event is checked or
  // waited for, so the terminal is asked on demand.
  for (EFI_EVENT* Event : {&WaitForKey, &WaitForKeyEx})
    TRY(System.BootServices->CreateEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, OnKeyWanted, this, Event));
  return EFI_SUCCESS;
}

void TextInput::Poll() {
  // With no reader the terminal decides which keys to hand over. They are queued as well as
  // notified, and can still be read later.
  while (Receive(KeyDemand::None)) {
  }
}

EFI_STATUS TextInput::OnReset(BOOLEAN) {
  // Keys that the terminal still holds are not touched, so input prepared in advance survives a
  // reset of the protocol.
  mKeys.clear();
  return EFI_SUCCESS;
}

// This protocol has no modifiers, so Ctrl with a letter is the control character.
EFI_STATUS TextInput::OnReadKeyStroke(EFI_INPUT_KEY* Key) {
  if (Key == nullptr)
    return EFI_INVALID_PARAMETER;
  EFI_KEY_DATA Data;
  TRY(OnReadKeyStrokeEx(&Data));
  *Key = Data.Key;
  const bool Control = (Data.KeyState.KeyShiftState & (EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED)) != 0;
  // The letter c, 0x63, becomes 0x03.
  if (Control && Key->UnicodeChar >= u'a' && Key->UnicodeChar <= u'z')
    Key->UnicodeChar -= u'a' - 1;
  return EFI_SUCCESS;
}

EFI_STATUS TextInput::OnReadKeyStrokeEx(EFI_KEY_DATA* KeyData) {
  if (KeyData == nullptr)
    return EFI_INVALID_PARAMETER;
  // Checking the event runs OnKeyWanted, so an image that polls by reading is paced just like one
  // that polls the event.
  if (mKeys.empty())
    mBoot->CheckEvent(WaitForKey);
  if (mKeys.empty())
    return EFI_NOT_READY;
  *KeyData = mKeys.front();
  mKeys.pop_front();
  return EFI_SUCCESS;
}

EFI_STATUS TextInput::OnSetState(const EFI_KEY_TOGGLE_STATE* KeyToggleState) {
  return KeyToggleState == nullptr ? EFI_INVALID_PARAMETER : EFI_UNSUPPORTED;
}

EFI_STATUS TextInput::OnRegisterKeyNotify(const EFI_KEY_DATA* KeyData, EFI_KEY_NOTIFY_FUNCTION Function,
                                          void** NotifyHandle) {
  if (KeyData == nullptr || Function == nullptr || NotifyHandle == nullptr)
    return EFI_INVALID_PARAMETER;
  auto Entry = std::ranges::find_if(mNotifications, [&](const auto& Other) {
    return Other.second.Function == Function && IsSameKey(Other.second.Key, *KeyData);
  });
  // Registering the same key and function again returns the first handle. Handles count up from 1,
  // so none is null and none is reused after its removal.
  if (Entry == mNotifications.end())
    Entry = mNotifications.emplace(++mLastHandle, Notification{*KeyData, Function}).first;
  *NotifyHandle = reinterpret_cast<void*>(Entry->first);
  return EFI_SUCCESS;
}

EFI_STATUS TextInput::OnUnregisterKeyNotify(void* NotifyHandle) {
  return mNotifications.erase(reinterpret_cast<UINTN>(NotifyHandle)) != 0 ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

void TextInput::OnKeyWanted(EFI_EVENT Event, void* Context) {
  auto& Input = *static_cast<TextInput*>(Context);
  // An event among those that the machine awaits means that the image is blocked on it; otherwise
  // the image has merely checked it.
  if (Input.mKeys.empty())
    Input.LookForKey(std::ranges::count(Machine::Live().Events.Awaited(), Event) != 0);
  if (!Input.mKeys.empty())
    Input.mBoot->SignalEvent(Event);
}

void TextInput::LookForKey(bool Blocked) {
  const Duration Now = Machine::Live().Time.Now();
  // Polls more than 200 ms apart are separate glances and begin a new run.
  if (Now - std::exchange(mLastPollTime, Now) > kPollingPause)
    mFruitlessPolls = 0;
  // The first poll of a run is a glance. Once one has failed, the next counts as waiting, which
  // also lets out input that was prepared in advance.
  if (Receive(Blocked || mFruitlessPolls != 0 ? KeyDemand::Waiting : KeyDemand::Glance))
    return;

  // The exchange yields the count at the previous poll. If the screen has changed since, the image
  // is busy with something and is not slowed down.
  if (Blocked || std::exchange(mLastPollChanges, mTerminal.Changes()) != mTerminal.Changes())
    mFruitlessPolls = 0;
  // The 101st fruitless poll is the first to doze. A doze of 100 ms is shorter than the pause that
  // ends a run, so later polls go on dozing.
  if (Blocked || ++mFruitlessPolls > kPollsBeforeDozing)
    Starve(Blocked);
}

bool TextInput::Receive(KeyDemand Demand) {
  const auto Key = mTerminal.NextKey(Demand);
  if (!Key)
    return false;
  // Queued before the notifications run, so a notified key can still be read in the ordinary way.
  mKeys.push_back(*Key);
  mFruitlessPolls = 0;

  // A notification may unregister itself or another.
  for (auto Entry = mNotifications.begin(); Entry != mNotifications.end();) {
    // A copy, because the function may erase the entry while it is being called.
    const auto [Handle, Notification] = *Entry;
    if (Matches(Notification.Key, *Key))
      Notification.Function(&*Key);
    // The search goes by handle, since the iterator may no longer be valid. If entry 3 removes
    // itself, the next higher one follows; entries added meanwhile have higher handles and get
    // their turn too.
    Entry = mNotifications.upper_bound(Handle);
  }
  return true;
}

void TextInput::Starve(bool Blocked) {
  // Whoever is to strike the key must see the prompt before the machine waits.
  mTerminal.Flush();
  // No key can come any more, so waiting on would hang the machine.
  if (!mTerminal.OnStarved())
    mRuntime->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
  // The doze ends as soon as input arrives. A blocked image is not held up here.
  if (const auto Descriptor = mTerminal.InputDescriptor(); Descriptor && !Blocked) {
    pollfd Wanted{*Descriptor, POLLIN, 0};
    poll(&Wanted, 1, kDozeMilliseconds);
  }
}
