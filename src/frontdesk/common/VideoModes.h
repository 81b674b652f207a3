// The two video modes of the console: that of the forms, and the one that whatever is booted expects.
#pragma once

#include <optional>

#include "lib/base/Services.h"
#include "uefi/protocol/SimpleTextOutput.h"

// In pixels or in characters.
struct Extent {
  bool operator==(const Extent&) const = default;

  UINTN Width;
  UINTN Height;
};

inline constexpr Extent kSetupResolution{800, 600};
inline constexpr Extent kSetupTextSize{80, 25};

std::optional<Extent> TextModeSize(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Output, UINTN Mode);

// The first mode of that size.
std::optional<UINTN> FindTextModeBySize(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& Output, Extent Size);

class VideoModes {
 public:
  // The console's present mode is the boot mode.
  VideoModes();

  // EFI_UNSUPPORTED when the console has no graphics, or no mode fits.
  EFI_STATUS SwitchToSetup() const { return Switch(kSetupResolution, kSetupTextSize); }
  EFI_STATUS SwitchToBoot() const { return Switch(mBootResolution, mBootTextSize); }

 private:
  static EFI_STATUS Switch(Extent Resolution, Extent TextSize);

  Extent mBootResolution{};
  Extent mBootTextSize{};
};
