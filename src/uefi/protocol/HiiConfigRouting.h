// Carries configuration strings to and from the drivers that own the settings (UEFI 35.4).
#pragma once

#include "uefi/Status.h"

struct EFI_HII_CONFIG_ROUTING_PROTOCOL {
  static constexpr EFI_GUID Guid = "587E72D7-CC50-4F79-8209-CA291FC1A10F"_guid;

  EFI_STATUS (*ExtractConfig)(EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* Request, const CHAR16** Progress,
                              CHAR16** Results);
  EFI_STATUS (*ExportConfig)(EFI_HII_CONFIG_ROUTING_PROTOCOL* This, CHAR16** Results);
  EFI_STATUS (*RouteConfig)(EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* Configuration,
                            const CHAR16** Progress);
  EFI_STATUS (*BlockToConfig)(EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* ConfigRequest, const UINT8* Block,
                              UINTN BlockSize, CHAR16** Config, const CHAR16** Progress);
  EFI_STATUS (*ConfigToBlock)(EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* ConfigResp, UINT8* Block,
                              UINTN* BlockSize, const CHAR16** Progress);
  EFI_STATUS (*GetAltConfig)(EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* ConfigResp, const EFI_GUID* StoreGuid,
                             const CHAR16* Name, const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const UINT16* AltCfgId,
                             CHAR16** AltCfgResp);
};
static_assert(sizeof(EFI_HII_CONFIG_ROUTING_PROTOCOL) == 48);
