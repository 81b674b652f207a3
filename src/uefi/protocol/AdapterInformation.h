// Facts about an adapter, each kind named by a GUID (UEFI 11.11, 11.12).
#pragma once

#include "uefi/Status.h"

struct EFI_ADAPTER_INFO_MEDIA_STATE {
  static constexpr EFI_GUID Guid = "D7C74207-A831-4A26-B1F5-D193065CE8B6"_guid;

  EFI_STATUS MediaState;
};

struct EFI_ADAPTER_INFO_NETWORK_BOOT {
  static constexpr EFI_GUID Guid = "1FBD2960-4130-41E5-94AC-D2CF037FB37C"_guid;

  BOOLEAN iScsiIpv4BootCapablity;
  BOOLEAN iScsiIpv6BootCapablity;
  BOOLEAN FCoeBootCapablity;
  BOOLEAN OffloadCapability;
  BOOLEAN iScsiMpioCapability;
  BOOLEAN iScsiIpv4Boot;
  BOOLEAN iScsiIpv6Boot;
  BOOLEAN FCoeBoot;
};

struct EFI_ADAPTER_INFO_SAN_MAC_ADDRESS {
  static constexpr EFI_GUID Guid = "114DA5EF-2CF1-4E12-9BBB-C470B55205D9"_guid;

  EFI_MAC_ADDRESS SanMacAddress;
};

struct EFI_ADAPTER_INFO_UNDI_IPV6_SUPPORT {
  static constexpr EFI_GUID Guid = "4BD56BE3-4975-4D8A-A0AD-C491204B5D4D"_guid;

  BOOLEAN Ipv6Support;
};

struct EFI_ADAPTER_INFORMATION_PROTOCOL {
  static constexpr EFI_GUID Guid = "E5DD1403-D622-C24E-8488-C71B17F5E802"_guid;

  EFI_STATUS (*GetInformation)(EFI_ADAPTER_INFORMATION_PROTOCOL* This, const EFI_GUID* InformationType,
                               void** InformationBlock, UINTN* InformationBlockSize);
  EFI_STATUS (*SetInformation)(EFI_ADAPTER_INFORMATION_PROTOCOL* This, const EFI_GUID* InformationType,
                               const void* InformationBlock, UINTN InformationBlockSize);
  EFI_STATUS (*GetSupportedTypes)(EFI_ADAPTER_INFORMATION_PROTOCOL* This, EFI_GUID** InfoTypesBuffer,
                                  UINTN* InfoTypesBufferCount);
};
static_assert(sizeof(EFI_ADAPTER_INFORMATION_PROTOCOL) == 24);
