// The counter, the registers and the debug port. A library that is used without a machine still finds them here.
#include "lib/base/HostPort.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/host/Machine.h"

UINT64 BrimwickHostNanoseconds() { return Machine::IsLive() ? Machine::Live().Time.Now().count() : 0; }

UINT64 BrimwickHostMmioRead(UINT64 Address, UINTN Width) {
  if (Machine::IsLive() && Machine::Live().OnMmioRead)
    if (const auto Answer = Machine::Live().OnMmioRead(Address, Width))
      return *Answer;

  // The tables and the images lie outside the machine's memory and can be read too. The kernel does the reading,
  // because it answers a bad address with an error and not with a signal.
  Width = std::clamp<UINTN>(Width, 1, sizeof(UINT64));
  UINT64 Value = 0;
  const iovec Into{&Value, Width};
  const iovec From{reinterpret_cast<void*>(Address), Width};
  if (MemoryServices::InWindow(Address, Width) && Machine::IsLive())
    std::memcpy(&Value, From.iov_base, Width);
  else if (process_vm_readv(getpid(), &Into, 1, &From, 1, 0) != static_cast<ssize_t>(Width))
    return MAX_UINT64 >> 8 * (sizeof(UINT64) - Width);
  return Value;
}

void BrimwickHostMmioWrite(UINT64 Address, UINTN Width, UINT64 Value) {
  if (Machine::IsLive() && Width <= sizeof(Value) && Machine::Live().Memory.Contains(Address, Width))
    std::memcpy(reinterpret_cast<void*>(Address), &Value, Width);
}

void BrimwickHostDebugWrite(const char* Message, UINTN Length) {
  if (Machine::IsLive() && Machine::Live().DebugPort)
    Machine::Live().DebugPort({Message, Length});
}

void BrimwickHostHalt(const char* Report, UINTN Length) {
  if (Machine::IsLive())
    Machine::Live().Halt({Report, Length});
  throw MachineStop(MachineStop::Cause::Halt, {Report, Length});
}
