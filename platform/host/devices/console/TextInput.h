// The simple text input and input-ex protocols on a terminal's keyboard.
#pragma once

#include <chrono>
#include <deque>
#include <map>

#include "platform/host/devices/console/Terminal.h"
#include "uefi/SystemTable.h"

class TextInput : public EFI_SIMPLE_TEXT_INPUT_PROTOCOL, public EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL {
 public:
  explicit TextInput(Terminal& Terminal);

  EFI_STATUS Start(EFI_SYSTEM_TABLE& System);

  // Takes in the keys that have been struck, so that their notifications run even though nobody is reading.
  void Poll();

 private:
  struct Notification {
    EFI_KEY_DATA Key;
    EFI_KEY_NOTIFY_FUNCTION Function;
  };

  EFI_STATUS OnReset(BOOLEAN ExtendedVerification);
  EFI_STATUS OnReadKeyStroke(EFI_INPUT_KEY* Key);
  EFI_STATUS OnReadKeyStrokeEx(EFI_KEY_DATA* KeyData);
  EFI_STATUS OnSetState(const EFI_KEY_TOGGLE_STATE* KeyToggleState);
  EFI_STATUS OnRegisterKeyNotify(const EFI_KEY_DATA* KeyData, EFI_KEY_NOTIFY_FUNCTION Function, void** NotifyHandle);
  EFI_STATUS OnUnregisterKeyNotify(void* NotifyHandle);

  static void OnKeyWanted(EFI_EVENT Event, void* Context);
  void LookForKey(bool Blocked);
  bool Receive(KeyDemand Demand);
  void Starve(bool Blocked);

  Terminal& mTerminal;
  // Kept, since the system table loses its boot services when an operating system takes over.
  EFI_BOOT_SERVICES* mBoot = nullptr;
  EFI_RUNTIME_SERVICES* mRuntime = nullptr;
  std::deque<EFI_KEY_DATA> mKeys;
  std::map<UINTN, Notification> mNotifications;  // By handle.
  UINTN mLastHandle = 0;

  // The run of polls that have found no key, with no pause and no change on the screen between them.
  UINTN mFruitlessPolls = 0;
  std::chrono::nanoseconds mLastPollTime{};
  UINT64 mLastPollChanges = 0;
};
