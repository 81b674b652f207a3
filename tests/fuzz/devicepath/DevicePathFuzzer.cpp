// Takes the input both as a stored device path and as typed text.
#include <string>

#include "lib/base/DevicePathText.h"
#include "tests/support/FuzzCheck.h"
#include "tests/support/TestMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static const TestMachine Firmware;
  if (const auto Stored = DevicePathView::FromBytes({Data, Size}))
    (void)PlatDevicePathFromText(PlatDevicePathToText(*Stored, {.DisplayOnly = Size % 2 == 0, .AllowShortcuts = true}));

  // Whatever text makes must be a well-formed path, with no end node before its own.
  if (const auto Typed = PlatDevicePathFromText(std::u16string(Data, Data + Size))) {
    const auto Read = DevicePathView::FromBytes(Typed->Bytes());
    Require(Read && *Read == *Typed, "the path made from text does not read back as itself");
    (void)PlatDevicePathToText(*Typed);
  }
  return 0;
}
