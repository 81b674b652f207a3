// A driver's own dialogue for its controllers' settings, from before HII forms (UEFI 2.0, 10.4).
#pragma once

#include "uefi/Status.h"

enum EFI_DRIVER_CONFIGURATION_ACTION_REQUIRED : UINT32 {
  EfiDriverConfigurationActionNone,
  EfiDriverConfigurationActionStopController,
  EfiDriverConfigurationActionRestartController,
  EfiDriverConfigurationActionRestartPlatform,
};

// Its languages are RFC 4646 codes.
struct EFI_DRIVER_CONFIGURATION2_PROTOCOL {
  static constexpr EFI_GUID Guid = "BFD7DC1D-24F1-40D9-82E7-2E09BB6B4EBE"_guid;

  EFI_STATUS (*SetOptions)(EFI_DRIVER_CONFIGURATION2_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                           EFI_HANDLE ChildHandle, const CHAR8* Language,
                           EFI_DRIVER_CONFIGURATION_ACTION_REQUIRED* ActionRequired);
  EFI_STATUS (*OptionsValid)(EFI_DRIVER_CONFIGURATION2_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                             EFI_HANDLE ChildHandle);
  EFI_STATUS (*ForceDefaults)(EFI_DRIVER_CONFIGURATION2_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                              EFI_HANDLE ChildHandle, UINT32 DefaultType,
                              EFI_DRIVER_CONFIGURATION_ACTION_REQUIRED* ActionRequired);
  const CHAR8* SupportedLanguages;
};
static_assert(sizeof(EFI_DRIVER_CONFIGURATION2_PROTOCOL) == 32);

// The first version differs only in its languages, which are ISO 639-2 codes.
struct EFI_DRIVER_CONFIGURATION_PROTOCOL : EFI_DRIVER_CONFIGURATION2_PROTOCOL {
  static constexpr EFI_GUID Guid = "107A772B-D5E1-11D4-9A46-0090273FC14D"_guid;
};
