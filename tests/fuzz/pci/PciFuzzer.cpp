// Gives pci arbitrary configuration spaces: the input is function 0 of a device, and what follows its 4 KiB is
// function 1. Every command must end, and leave nothing behind.
#include "platform/host/devices/PciDump.h"
#include "tests/support/FuzzCheck.h"
#include "tests/support/PciListing.h"
#include "tests/support/TestMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  std::vector<PciFunctionSpace> Functions;
  for (const char* Slot : {"00:00.0", "00:00.1"}) {
    PciFunctionSpace& Function = Functions.emplace_back(Slot, 0, 0, 0);
    const size_t Taken = std::min(Size, Function.Bytes.size());
    std::copy_n(Data, Taken, Function.Bytes.begin());
    Data += Taken;
    Size -= Taken;
  }

  TestMachine Machine;
  Machine.Attach<PciDump>(PciListing(Functions), "input");
  Machine.StartServices();
  Machine.Start("Shell", u"-nostartup -noversion -nomap");
  Machine.Type("pci\npci 0 0 0 -i\npci 0 0 1 -i -ec 2\nmm 000000000034 -pci -w 1 -n\nexit\n");
  const std::string Leaks = Machine.Leaks();
  Require(Leaks.empty(), Leaks);
  return 0;
}
