// Makes a variable read-only for the rest of the boot.
#pragma once

#include "uefi/Status.h"

struct VariableLockProtocol {
  static constexpr EFI_GUID Guid = "CD3D0A05-9E24-437C-A891-1EE053DB7638"_guid;

  EFI_STATUS (*RequestToLock)(VariableLockProtocol* This, const CHAR16* VariableName, const EFI_GUID* VendorGuid);
};
static_assert(sizeof(VariableLockProtocol) == 8);
