// Facts about an adapter, each kind named by a GUID (UEFI 11.11, 11.12).
#pragma once

#include "uefi/Status.h"

struct EFI_ADAPTER_INFO_MEDIA_STATE {
  static constexpr EFI_GUID Guid = "D7C74207-A831-4A26-B1F5-D193065CE8B6"_guid;

  EFI_STATUS MediaState;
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
