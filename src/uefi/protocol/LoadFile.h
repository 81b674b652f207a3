// Files from a device that has no file system (UEFI 13.1, 13.2).
#pragma once

#include "uefi/Status.h"

struct EFI_LOAD_FILE_PROTOCOL {
  static constexpr EFI_GUID Guid = "56EC3091-954C-11D2-8E3F-00A0C969723B"_guid;

  EFI_STATUS (*LoadFile)(EFI_LOAD_FILE_PROTOCOL* This, const EFI_DEVICE_PATH_PROTOCOL* FilePath, BOOLEAN BootPolicy,
                         UINTN* BufferSize, void* Buffer);
};
static_assert(sizeof(EFI_LOAD_FILE_PROTOCOL) == 8);

// The same operation, for files that are not boot options.
struct EFI_LOAD_FILE2_PROTOCOL : EFI_LOAD_FILE_PROTOCOL {
  static constexpr EFI_GUID Guid = "4006C0C1-FCB3-403E-996D-4A6C8724E06D"_guid;
};
