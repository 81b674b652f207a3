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

// The value of a Key#### variable (UEFI 3.1.6). As many EFI_INPUT_KEY follow as the top bits of KeyData tell.
struct [[gnu::packed]] EFI_KEY_OPTION {
  UINT32 KeyData;
  UINT32 BootOptionCrc;
  UINT16 BootOption;
};
static_assert(sizeof(EFI_KEY_OPTION) == 10);

inline constexpr UINT32 kInputKeyCountShift = 30;
