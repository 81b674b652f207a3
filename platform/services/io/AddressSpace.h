// Runs of accesses to an address space, checked as the CPU I/O and root bridge protocols both ask.
#pragma once

#include "lib/base/Function.h"
#include "lib/base/Machine.h"

struct AddressSpace {
  UINT64 Last;  // address
  FunctionRef<UINT64(UINT64 Address, UINTN Size)> Load;
  FunctionRef<void(UINT64 Address, UINTN Size, UINT64 Value)> Store;
};

enum class Transfer { Read, Write };

// Width is the protocols' code for 1, 2, 4 or 8 bytes; their FIFO and fill widths are not offered.
EFI_STATUS Access(const AddressSpace& Space, Transfer Direction, UINT32 Width, UINT64 Address, UINTN Count,
                  void* Buffer);

// These fill the Mem and Io members of either protocol.
template <Transfer Direction>
inline constexpr auto kAccessMemory = [](auto*, auto Width, UINT64 Address, UINTN Count, void* Buffer) {
  return Access({MAX_UINT64, &PlatMmioRead, &PlatMmioWrite}, Direction, Width, Address, Count, Buffer);
};

template <Transfer Direction>
inline constexpr auto kAccessPorts = [](auto*, auto Width, UINT64 Address, UINTN Count, void* Buffer) {
  return Access({kIoPortCount - 1, &PlatIoRead, &PlatIoWrite}, Direction, Width, Address, Count, Buffer);
};
