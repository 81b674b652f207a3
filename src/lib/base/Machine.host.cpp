// The host machine's counter, registers and debug port are functions of the process.
#include "lib/base/Machine.h"

#include "lib/base/HostPort.h"

UINT64 PlatCounterFrequency() { return 1'000'000'000; }
UINT64 PlatCounterRead() { return BrimwickHostNanoseconds(); }

UINT64 PlatMmioRead(EFI_PHYSICAL_ADDRESS Address, UINTN Width) { return BrimwickHostMmioRead(Address, Width); }
void PlatMmioWrite(EFI_PHYSICAL_ADDRESS Address, UINTN Width, UINT64 Value) {
  BrimwickHostMmioWrite(Address, Width, Value);
}

void PlatSerialInit() {}
void PlatSerialWrite(std::string_view Message) { BrimwickHostDebugWrite(Message.data(), Message.size()); }
void PlatHalt(std::string_view Report) { BrimwickHostHalt(Report.data(), Report.size()); }
