// What the editors read: keys, and the movement and left button of a mouse if there is one.
#pragma once

#include <optional>

#include "shell/commands/editor/Frame.h"
#include "uefi/protocol/SimpleTextInput.h"

struct EFI_SIMPLE_POINTER_PROTOCOL;

// The mouse, in whole screen cells. What moves less than a cell is kept for the next movement.
class EditorPointer {
 public:
  struct Motion {
    INTN Columns = 0;
    INTN Rows = 0;
    bool LeftButton = false;
  };

  // The pointer of the console's input device, or else the first in the system; finding none is no error.
  void Locate();
  bool InUse() const { return mPointer != nullptr; }
  EFI_EVENT Event() const;

  // Nothing when the device has not changed since the last read.
  std::optional<Motion> Read(const FrameSize& Size);

 private:
  EFI_SIMPLE_POINTER_PROTOCOL* mPointer = nullptr;
  INT32 mRestX = 0;  // Movement in device counts not yet turned into cells.
  INT32 mRestY = 0;
};

// Waits until a key is struck or the pointer changes; without a pointer, Pointer may be nullptr. The key is nothing
// when it was the pointer that woke the editor. EFI_END_OF_FILE when the console's input has ended: a console that is
// fed from a file stays ready after its last key, and a keyboard never wakes a waiter that often for nothing.
Result<std::optional<EFI_INPUT_KEY>> WaitForEditorInput(const EditorPointer* Pointer);

// The same for a key alone.
Result<EFI_INPUT_KEY> WaitForEditorKey();
