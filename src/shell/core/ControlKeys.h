// Ctrl-C, which asks the running command to stop, and Ctrl-S, which holds its output.
#pragma once

#include "lib/base/Vector.h"
#include "uefi/protocol/SimpleTextInputEx.h"

// The keys are heard for as long as this object lives.
class ControlKeys : Pinned {
 public:
  ~ControlKeys();

  // A console that cannot tell of these keys gets a message and is no failure.
  EFI_STATUS ListenForBreak() { return Listen(u'c'); }
  EFI_STATUS ListenForPause() { return Listen(u's'); }

 private:
  EFI_STATUS Listen(CHAR16 Letter);

  EFI_HANDLE mConsole = nullptr;
  Vector<void*> mNotifyHandles;
};
