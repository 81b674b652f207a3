// The host machine's stand-ins for hardware. The process exports them and Machine.host.cpp calls them.
#pragma once

#include "uefi/Types.h"

#pragma GCC visibility push(default)
extern "C" {
UINT64 BrimwickHostNanoseconds();
UINT64 BrimwickHostMmioRead(UINT64 Address, UINTN Width);
void BrimwickHostMmioWrite(UINT64 Address, UINTN Width, UINT64 Value);
void BrimwickHostDebugWrite(const char* Message, UINTN Length);
[[noreturn]] void BrimwickHostHalt(const char* Report, UINTN Length);
}
#pragma GCC visibility pop
