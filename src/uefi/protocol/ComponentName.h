// The names that a driver gives itself and its controllers (UEFI 11.5).
#pragma once

#include "uefi/Status.h"

// Its languages are RFC 4646 codes.
struct EFI_COMPONENT_NAME2_PROTOCOL {
  static constexpr EFI_GUID Guid = "6A7A5CFF-E8D9-4F70-BADA-75AB3025CE14"_guid;

  EFI_STATUS (*GetDriverName)(EFI_COMPONENT_NAME2_PROTOCOL* This, const CHAR8* Language, const CHAR16** DriverName);
  EFI_STATUS (*GetControllerName)(EFI_COMPONENT_NAME2_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                                  EFI_HANDLE ChildHandle, const CHAR8* Language, const CHAR16** ControllerName);
  const CHAR8* SupportedLanguages;
};
static_assert(sizeof(EFI_COMPONENT_NAME2_PROTOCOL) == 24);

// The first version differs only in its languages, which are ISO 639-2 codes.
struct EFI_COMPONENT_NAME_PROTOCOL : EFI_COMPONENT_NAME2_PROTOCOL {
  static constexpr EFI_GUID Guid = "107A772C-D5E1-11D4-9A46-0090273FC14D"_guid;
};
