// The little that an image takes from the machine itself and not from the system table: the counter,
// memory-mapped registers and the debug port. Each machine has one file that supplies them.
#pragma once

#include <string_view>

#include "uefi/Types.h"

// Counter ticks in a second.
UINT64 PlatCounterFrequency();
UINT64 PlatCounterRead();

// One access of Width bytes: 1, 2, 4 or 8.
UINT64 PlatMmioRead(EFI_PHYSICAL_ADDRESS Address, UINTN Width);
void PlatMmioWrite(EFI_PHYSICAL_ADDRESS Address, UINTN Width, UINT64 Value);

// AArch64 has no port instructions: the ports lie behind a window of the PCI host bridge.
inline constexpr EFI_PHYSICAL_ADDRESS kIoPortWindow = 0x3EFF'0000;
inline constexpr UINT64 kIoPortCount = 0x1'0000;

inline UINT64 PlatIoRead(UINT64 Port, UINTN Width) { return PlatMmioRead(kIoPortWindow + Port, Width); }
inline void PlatIoWrite(UINT64 Port, UINTN Width, UINT64 Value) { PlatMmioWrite(kIoPortWindow + Port, Width, Value); }

void PlatSerialInit();
void PlatSerialWrite(std::string_view Message);

// Writes the report of a failed assertion to the debug port and stops for good.
[[noreturn]] void PlatHalt(std::string_view Report);
