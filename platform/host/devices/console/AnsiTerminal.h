// The full-screen terminal on the process's standard input and output, driven with ANSI escape sequences.
#pragma once

#include "platform/host/devices/console/Line.h"
#include "platform/host/devices/console/RawMode.h"
#include "platform/host/devices/console/Terminal.h"

// A screen wider than the window is cut off. Of one that is taller, the window shows the part with the cursor.
class AnsiTerminal final : public Terminal {
 public:
  AnsiTerminal();
  ~AnsiTerminal() override;

  std::optional<ScreenSize> OwnSize() const override { return mWindow; }
  void Flush() override;
  std::optional<EFI_KEY_DATA> NextKey(KeyDemand) override { return mInput.Take(); }
  bool OnStarved() override { return !mInput.Ended(); }
  std::optional<int> InputDescriptor() const override { return mInput.Awaited(); }

 private:
  void OnClear() override;
  void OnCell(ScreenPosition Position) override;
  void OnNextRow(RowChange Change) override;

  UINTN VisibleRows() const;
  bool IsVisible(ScreenPosition Position) const;
  bool FollowCursor();
  void Repaint();
  void MoveTo(ScreenPosition Position);
  void SelectColours(UINT8 Attribute);

  RawMode mRawMode;
  InputLine mInput;
  ScreenSize mWindow;
  UINTN mTopRow = 0;  // The row of the screen at the top of the window.
  std::string mUnsent;

  // The terminal's state once it has had mUnsent, as far as it is known.
  std::optional<ScreenPosition> mPosition;
  std::optional<UINT8> mColours;
  std::optional<bool> mCursorShown;
};
