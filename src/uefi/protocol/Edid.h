// A display's description of itself: as it was read, and as it is in force (UEFI 12.9.2).
#pragma once

#include "uefi/Types.h"

struct EFI_EDID_DISCOVERED_PROTOCOL {
  static constexpr EFI_GUID Guid = "1C0C34F6-D380-41FA-A049-8AD06C1A66AA"_guid;

  UINT32 SizeOfEdid;
  const UINT8* Edid;
};
static_assert(sizeof(EFI_EDID_DISCOVERED_PROTOCOL) == 16);

struct EFI_EDID_ACTIVE_PROTOCOL : EFI_EDID_DISCOVERED_PROTOCOL {
  static constexpr EFI_GUID Guid = "BD8C1056-9F36-44EC-92A8-A6337F817986"_guid;
};
