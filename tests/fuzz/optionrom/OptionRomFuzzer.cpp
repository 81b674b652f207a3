// Gives a running Shell the input as an option ROM. Whatever the walk takes for a driver must lie inside the file or
// come from the decompress protocol, and is not run.
#include <cstdio>

#include "tests/support/TestMachine.h"
#include "uefi/protocol/Decompress.h"

namespace {

constexpr UINT32 kMostExpanded = 1 << 20;

std::string mRom;
const UINT8* mExpanded = nullptr;
UINT32 mExpandedSize = 0;

// Takes the first word of the data for the size it expands to, and fills the room with a pattern.
EFI_DECOMPRESS_PROTOCOL kDecompress{
    .GetInfo =
        [](EFI_DECOMPRESS_PROTOCOL*, const void* Source, UINT32 Size, UINT32* ExpandedSize, UINT32* Scratch) {
          if (Size < 4)
            return EFI_INVALID_PARAMETER;
          PlatMemCopy(ExpandedSize, Source, 4);
          *ExpandedSize %= kMostExpanded;
          *Scratch = Size % 64;
          return EFI_SUCCESS;
        },
    .Decompress =
        [](EFI_DECOMPRESS_PROTOCOL*, const void*, UINT32, void* Expanded, UINT32 ExpandedSize, void*, UINT32) {
          PlatMemFill(Expanded, ExpandedSize, 0x5A);
          mExpanded = static_cast<const UINT8*>(Expanded);
          mExpandedSize = ExpandedSize;
          return ExpandedSize % 3 == 0 ? EFI_VOLUME_CORRUPTED : EFI_SUCCESS;
        },
};

EFI_STATUS RefuseToLoad(BOOLEAN, EFI_HANDLE, const EFI_DEVICE_PATH_PROTOCOL* Path, const void* Source, UINTN Size,
                        EFI_HANDLE*) {
  const auto* Bytes = static_cast<const UINT8*>(Source);
  const bool FromExpanded = Bytes >= mExpanded && Size <= mExpandedSize && Bytes + Size <= mExpanded + mExpandedSize;
  if (Path == nullptr || Source == nullptr || (!FromExpanded && Size > mRom.size())) {
    std::fputs("a driver that is not in the ROM\n", stderr);
    std::abort();
  }
  return EFI_LOAD_ERROR;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  static TestMachine Firmware;
  if (!Firmware.IsRunning()) {
    Firmware.StartServices();
    Firmware.AttachVolume();
    Firmware.Install<EFI_DECOMPRESS_PROTOCOL>(&kDecompress);
    Firmware.Start("Shell", u"-nostartup -nomap -noversion");
    Firmware.Type("fs0:\n");
    gBS->LoadImage = RefuseToLoad;
    // What the Shell keeps once it has run the command, such as the numbers of the handles, stays.
    Firmware.VolumeDirectory().Write("rom.bin", "");
    Firmware.Type("loadpcirom -nc rom.bin\n");
  }
  mRom.assign(reinterpret_cast<const char*>(Data), Size);
  mExpanded = nullptr;
  mExpandedSize = 0;
  Firmware.VolumeDirectory().Write("rom.bin", mRom);

  const TestMachine::Usage Before = Firmware.InUse();
  Firmware.Type("loadpcirom -nc rom.bin\n");
  // The Shell keeps the line in its history.
  const TestMachine::Usage After = Firmware.InUse();
  if (After.PoolBlocks > Before.PoolBlocks + 2 || After.Events != Before.Events || After.Handles != Before.Handles) {
    std::fprintf(
        stderr,
        "loadpcirom left something behind: %zu blocks of pool, %zu events, %zu handles before; %zu, %zu, %zu after\n",
        size_t{Before.PoolBlocks}, size_t{Before.Events}, size_t{Before.Handles}, size_t{After.PoolBlocks},
        size_t{After.Events}, size_t{After.Handles});
    std::abort();
  }
  return 0;
}
