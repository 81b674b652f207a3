// The simple text output protocol on a screen.
#pragma once

#include "platform/host/devices/console/Screen.h"
#include "uefi/protocol/SimpleTextOutput.h"

// Mode 0 is 80x25, mode 1 is 80x50 where that fits, and mode 2 is the terminal's own size if it is neither.
class TextOutput : public EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
 public:
  // Starts in the mode that fills the terminal.
  explicit TextOutput(Screen& Screen);

 private:
  EFI_STATUS OnReset(BOOLEAN ExtendedVerification);
  EFI_STATUS OnOutputString(const CHAR16* String);
  EFI_STATUS OnTestString(const CHAR16* String);
  EFI_STATUS OnQueryMode(UINTN ModeNumber, UINTN* Columns, UINTN* Rows);
  EFI_STATUS OnSetMode(UINTN ModeNumber);
  EFI_STATUS OnSetAttribute(UINTN Attribute);
  EFI_STATUS OnClearScreen();
  EFI_STATUS OnSetCursorPosition(UINTN Column, UINTN Row);
  EFI_STATUS OnEnableCursor(BOOLEAN Visible);

  bool HasMode(UINTN ModeNumber) const { return ModeNumber < mSizes.size() && mSizes[ModeNumber]; }
  UINT8 Colours() const { return mMode.Attribute & ~EFI_WIDE_ATTRIBUTE; }
  void PublishCursor();

  Screen& mScreen;
  std::vector<std::optional<ScreenSize>> mSizes;
  UINTN mFirstMode = 0;
  SIMPLE_TEXT_OUTPUT_MODE mMode{};
};
