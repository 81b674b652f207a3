// The three ways of changing the order in which drivers are offered a controller (UEFI 11.2, 11.3, 11.9).
#pragma once

#include "uefi/Status.h"

struct EFI_PLATFORM_DRIVER_OVERRIDE_PROTOCOL {
  static constexpr EFI_GUID Guid = "6B30C738-A391-11D4-9A3B-0090273FC14D"_guid;

  EFI_STATUS (*GetDriver)(EFI_PLATFORM_DRIVER_OVERRIDE_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                          EFI_HANDLE* DriverImageHandle);
  EFI_STATUS (*GetDriverPath)(EFI_PLATFORM_DRIVER_OVERRIDE_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                              EFI_DEVICE_PATH_PROTOCOL** DriverImagePath);
  EFI_STATUS (*DriverLoaded)(EFI_PLATFORM_DRIVER_OVERRIDE_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                             const EFI_DEVICE_PATH_PROTOCOL* DriverImagePath, EFI_HANDLE DriverImageHandle);
};
static_assert(sizeof(EFI_PLATFORM_DRIVER_OVERRIDE_PROTOCOL) == 24);

struct EFI_BUS_SPECIFIC_DRIVER_OVERRIDE_PROTOCOL {
  static constexpr EFI_GUID Guid = "3BC1B285-8A15-4A82-AABF-4D7D13FB3265"_guid;

  EFI_STATUS (*GetDriver)(EFI_BUS_SPECIFIC_DRIVER_OVERRIDE_PROTOCOL* This, EFI_HANDLE* DriverImageHandle);
};
static_assert(sizeof(EFI_BUS_SPECIFIC_DRIVER_OVERRIDE_PROTOCOL) == 8);

struct EFI_DRIVER_FAMILY_OVERRIDE_PROTOCOL {
  static constexpr EFI_GUID Guid = "B1EE129E-DA36-4181-91F8-04A4923766A7"_guid;

  UINT32 (*GetVersion)(EFI_DRIVER_FAMILY_OVERRIDE_PROTOCOL* This);
};
static_assert(sizeof(EFI_DRIVER_FAMILY_OVERRIDE_PROTOCOL) == 8);
