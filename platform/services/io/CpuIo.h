// The CPU I/O 2 protocol, over the base library's accesses.
#pragma once

#include "platform/services/io/AddressSpace.h"
#include "uefi/protocol/CpuIo2.h"

inline constexpr EFI_CPU_IO2_PROTOCOL kCpuIo = {
    .Mem = {kAccessMemory<Transfer::Read>, kAccessMemory<Transfer::Write>},
    .Io = {kAccessPorts<Transfer::Read>, kAccessPorts<Transfer::Write>},
};
