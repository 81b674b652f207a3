// Tells the platform which logo is on the screen, for it to tell the operating system.
#pragma once

#include "uefi/Status.h"

struct EFI_BOOT_LOGO_PROTOCOL {
  static constexpr EFI_GUID Guid = "CDEA2BD3-FC25-4C1C-B97C-B31186064990"_guid;

  EFI_STATUS (*SetBootLogo)(EFI_BOOT_LOGO_PROTOCOL* This, const void* BltBuffer, UINTN DestinationX, UINTN DestinationY,
                            UINTN Width, UINTN Height);
};
