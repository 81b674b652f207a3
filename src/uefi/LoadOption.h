// The value of a Boot#### variable and its kin (UEFI 3.1.3).
#pragma once

#include "uefi/Types.h"

inline constexpr UINT32 LOAD_OPTION_ACTIVE = 0x1;
inline constexpr UINT32 LOAD_OPTION_FORCE_RECONNECT = 0x2;
inline constexpr UINT32 LOAD_OPTION_HIDDEN = 0x8;

// The terminated description follows, then the device paths, then optional data to the end of the variable.
struct [[gnu::packed]] EFI_LOAD_OPTION {
  UINT32 Attributes;
  UINT16 FilePathListLength;
};
static_assert(sizeof(EFI_LOAD_OPTION) == 6);
