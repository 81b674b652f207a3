// Memory and I/O space as the processor sees them (PI volume 5, chapter 15).
#pragma once

#include "uefi/Status.h"

enum EFI_CPU_IO_PROTOCOL_WIDTH : UINT32 {
  EfiCpuIoWidthUint8,
  EfiCpuIoWidthUint16,
  EfiCpuIoWidthUint32,
  EfiCpuIoWidthUint64,
};

struct EFI_CPU_IO2_PROTOCOL {
  static constexpr EFI_GUID Guid = "AD61F191-AE5F-4C0E-B9FA-E869D288C64F"_guid;

  using Access = EFI_STATUS (*)(EFI_CPU_IO2_PROTOCOL* This, EFI_CPU_IO_PROTOCOL_WIDTH Width, UINT64 Address,
                                UINTN Count, void* Buffer);
  struct Space {
    Access Read, Write;
  };

  Space Mem;
  Space Io;
};
static_assert(sizeof(EFI_CPU_IO2_PROTOCOL) == 32);
