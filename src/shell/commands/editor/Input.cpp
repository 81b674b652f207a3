// Keys and the mouse for the editors.
#include "shell/commands/editor/Input.h"

#include "lib/base/Protocol.h"
#include "shell/core/ShellState.h"
#include "uefi/protocol/SimplePointer.h"

namespace {

constexpr UINTN kMostEmptyWakings = 10'000;

// A movement of this many millimetres crosses the whole screen.
constexpr INT64 kMillimetresPerScreen = 50;

// Cells for a movement of Counts, and the counts that are left over, in the left-over counts' own unit: the product
// of the cells' count and the resolution. A device without a resolution on this axis does not move on it.
INTN TakeCells(INT32& Rest, INT32 Counts, UINTN Cells, UINT64 Resolution) {
  if (Resolution == 0 || Resolution > MAX_UINT32) {
    Rest = 0;
    return 0;
  }
  const INT64 Divisor = kMillimetresPerScreen * static_cast<INT64>(Resolution);
  const INT64 Scaled = (static_cast<INT64>(Rest) + Counts) * static_cast<INT64>(Cells);
  Rest = static_cast<INT32>(Scaled % Divisor / static_cast<INT64>(Cells));
  return static_cast<INTN>(Scaled / Divisor);
}

}  // namespace

void EditorPointer::Locate() {
  mRestX = mRestY = 0;
  mPointer = nullptr;
  if (auto Own = HandleProtocol<EFI_SIMPLE_POINTER_PROTOCOL>(gST->ConsoleInHandle))
    mPointer = *Own;
  else if (auto First = LocateProtocol<EFI_SIMPLE_POINTER_PROTOCOL>())
    mPointer = *First;
}

EFI_EVENT EditorPointer::Event() const { return mPointer != nullptr ? mPointer->WaitForInput : nullptr; }

std::optional<EditorPointer::Motion> EditorPointer::Read(const FrameSize& Size) {
  EFI_SIMPLE_POINTER_STATE State{};
  if (mPointer == nullptr || mPointer->Mode == nullptr || EFI_ERROR(mPointer->GetState(mPointer, &State)))
    return std::nullopt;
  return Motion{
      .Columns = TakeCells(mRestX, State.RelativeMovementX, Size.Columns, mPointer->Mode->ResolutionX),
      .Rows = TakeCells(mRestY, State.RelativeMovementY, Size.Rows, mPointer->Mode->ResolutionY),
      .LeftButton = State.LeftButton != FALSE,
  };
}

Result<std::optional<EFI_INPUT_KEY>> WaitForEditorInput(const EditorPointer* Pointer) {
  EFI_EVENT Events[] = {gST->ConIn->WaitForKey, Pointer != nullptr ? Pointer->Event() : nullptr};
  const UINTN Count = Events[1] != nullptr ? 2 : 1;
  for (UINTN Waking = 0; Waking < kMostEmptyWakings; ++Waking) {
    UINTN Index = 0;
    TRY(gBS->WaitForEvent(Count, Events, &Index));
    if (Index == 1)
      return std::optional<EFI_INPUT_KEY>();
    // A read that fails is tried again at the next waking. Ctrl-S is a command here, and must not hold the screen.
    if (EFI_INPUT_KEY Key{}; gST->ConIn->ReadKeyStroke(gST->ConIn, &Key) == EFI_SUCCESS) {
      ShellInfoObject.OutputHalted = false;
      return Key;
    }
  }
  return Failure(EFI_END_OF_FILE);
}

Result<EFI_INPUT_KEY> WaitForEditorKey() {
  for (;;)
    if (const auto Key = TRY(WaitForEditorInput(nullptr)))
      return *Key;
}
