// Gives smbiosview arbitrary SMBIOS tables under both entry points: the first two bytes are the version, the rest
// the structures. It must show them at every level without a crash, a hang or a leak.
#include "platform/host/devices/SmbiosTables.h"
#include "tests/support/FuzzCheck.h"
#include "tests/support/TestMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const UINT8* Data, size_t Size) {
  if (Size < 2)
    return 0;
  TestMachine Machine;
  Machine.StartServices();
  Machine.Attach<SmbiosTables>(std::string(Data + 2, Data + Size), Data[0], Data[1]);
  Machine.AttachVolume();
  Machine.Start("Shell", u"-nostartup -noversion -nomap");
  Machine.Type("smbiosview -s\nsmbiosview\nsmbiosview -t 15\nsmbiosview -a\nexit\n");
  const std::string Leaks = Machine.Leaks();
  Require(Leaks.empty(), Leaks);
  return 0;
}
