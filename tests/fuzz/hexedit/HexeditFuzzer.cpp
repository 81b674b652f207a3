// Gives hexedit an arbitrary file and arbitrary keys. A copy saved without an edit must be the file byte for byte, and
// whatever the keys do, the editor must end and leave nothing behind.
//
// The input is the length of the file in two bytes, least significant first, then the file, then the keys as a
// terminal sends them.
#include <cstdio>

#include "tests/support/FuzzCheck.h"
#include "tests/support/TestMachine.h"
#include "uefi/protocol/CpuIo2.h"

namespace {

// The keys may well open memory at any address. They find this window alone.
constexpr UINT64 kWindowAddress = 0x1000;
UINT8 mWindow[64];

EFI_STATUS AccessWindow(EFI_CPU_IO2_PROTOCOL*, EFI_CPU_IO_PROTOCOL_WIDTH Width, UINT64 Address, UINTN Count,
                        void* Buffer, bool Write) {
  if (Width != EfiCpuIoWidthUint8 || Address < kWindowAddress || Address - kWindowAddress > sizeof mWindow ||
      Count > sizeof mWindow - (Address - kWindowAddress))
    return EFI_UNSUPPORTED;
  UINT8* const Window = mWindow + (Address - kWindowAddress);
  Write ? std::copy_n(static_cast<UINT8*>(Buffer), Count, Window)
        : std::copy_n(Window, Count, static_cast<UINT8*>(Buffer));
  return EFI_SUCCESS;
}

EFI_CPU_IO2_PROTOCOL mWindowedCpuIo = {
    .Mem = {[](auto... Arguments) { return AccessWindow(Arguments..., false); },
            [](auto... Arguments) { return AccessWindow(Arguments..., true); }},
    .Io = {[](auto...) { return EFI_UNSUPPORTED; }, [](auto...) { return EFI_UNSUPPORTED; }},
};

// Puts the window in place of the processor's whole address space while it lasts.
class WindowedMemory {
 public:
  WindowedMemory() {
    UINTN Size = sizeof mHandle;
    gBS->LocateHandle(ByProtocol, &EFI_CPU_IO2_PROTOCOL::Guid, nullptr, &Size, &mHandle);
    gBS->HandleProtocol(mHandle, &EFI_CPU_IO2_PROTOCOL::Guid, &mOriginal);
    Swap(mOriginal, &mWindowedCpuIo);
  }
  ~WindowedMemory() { Swap(&mWindowedCpuIo, mOriginal); }

 private:
  void Swap(void* From, void* To) {
    Require(gBS->ReinstallProtocolInterface(mHandle, &EFI_CPU_IO2_PROTOCOL::Guid, From, To) == EFI_SUCCESS,
            "the memory window could not be put in place");
  }

  EFI_HANDLE mHandle = nullptr;
  void* mOriginal = nullptr;
};

// Leaves any question, the help and the editor, without saving.
const std::string kWayOut = "\033\027\033\021n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  if (Size < 2)
    return 0;
  const std::string Input(Data + 2, Data + Size);
  const std::string File = Input.substr(0, Data[0] | Data[1] << 8);
  const std::string Keys = Input.substr(File.size());

  TestMachine Machine;
  Machine.VolumeDirectory().Write("data.bin", File);
  Machine.StartServices();
  Machine.AttachVolume();
  std::fill(std::begin(mWindow), std::end(mWindow), 0);
  {
    const WindowedMemory Disarmed;
    Machine.Start("Shell", u"-nostartup -noversion -nomap");
    Machine.Type("fs0:\nhexedit data.bin\n\033OQcopy.bin\n\021");
    Require(Machine.VolumeDirectory().Read("copy.bin") == File, "the copy differs from the file");
    Machine.Type("hexedit data.bin\n" + Keys + kWayOut + kWayOut + "\nexit\n");
    Require(!Machine.IsRunning(), "the editor did not end");
  }
  const std::string Leaks = Machine.Leaks();
  Require(Leaks.empty(), Leaks);
  return 0;
}
