// Gives a running Shell the input as an option ROM. What the walk takes for a driver, plain or expanded by the
// platform's decompress protocol, is handed to LoadImage but never run.
#include "tests/support/FuzzCheck.h"
#include "tests/support/TestMachine.h"

namespace {

EFI_STATUS RefuseToLoad(BOOLEAN, EFI_HANDLE, const EFI_DEVICE_PATH_PROTOCOL* Path, const void* Source, UINTN,
                        EFI_HANDLE*) {
  Require(Path != nullptr && Source != nullptr, "a driver without a name or bytes");
  return EFI_LOAD_ERROR;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static TestMachine Firmware;
  if (!Firmware.IsRunning()) {
    Firmware.StartServices();
    Firmware.AttachVolume();
    Firmware.Start("Shell", u"-nostartup -nomap -noversion");
    Firmware.Type("fs0:\n");
    gBS->LoadImage = RefuseToLoad;
    // What the Shell keeps once it has run the command, such as the numbers of the handles, stays.
    Firmware.VolumeDirectory().Write("rom.bin", "");
    Firmware.Type("loadpcirom -nc rom.bin\n");
  }
  Firmware.VolumeDirectory().Write("rom.bin", {reinterpret_cast<const char*>(Data), Size});

  const TestMachine::Usage Before = Firmware.InUse();
  Firmware.Type("loadpcirom -nc rom.bin\n");
  // The Shell keeps the line in its history.
  const TestMachine::Usage After = Firmware.InUse();
  Require(After.PoolBlocks <= Before.PoolBlocks + 2 && After.Events == Before.Events && After.Handles == Before.Handles,
          "loadpcirom left something behind");
  return 0;
}
