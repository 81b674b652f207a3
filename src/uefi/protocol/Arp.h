// Resolution of protocol addresses to hardware addresses (UEFI 29.1).
#pragma once

#include "uefi/protocol/ServiceBinding.h"

struct EFI_ARP_CONFIG_DATA {
  UINT16 SwAddressType;
  UINT8 SwAddressLength;
  const void* StationAddress;
  UINT32 EntryTimeOut;
  UINT32 RetryCount;
  UINT32 RetryTimeOut;
};
static_assert(sizeof(EFI_ARP_CONFIG_DATA) == 32);

struct EFI_ARP_FIND_DATA;

struct EFI_ARP_PROTOCOL {
  static constexpr EFI_GUID Guid = "F4B427BB-BA21-4F16-BC4E-43E416AB619C"_guid;
  static constexpr EFI_GUID ServiceBindingGuid = "F44C00EE-1F2C-4A00-AA09-1C9F3E0800A3"_guid;

  EFI_STATUS (*Configure)(EFI_ARP_PROTOCOL* This, const EFI_ARP_CONFIG_DATA* ConfigData);
  EFI_STATUS (*Add)(EFI_ARP_PROTOCOL* This, BOOLEAN DenyFlag, const void* TargetSwAddress, const void* TargetHwAddress,
                    UINT32 TimeoutValue, BOOLEAN Overwrite);
  EFI_STATUS (*Find)(EFI_ARP_PROTOCOL* This, BOOLEAN BySwAddress, const void* AddressBuffer, UINT32* EntryLength,
                     UINT32* EntryCount, EFI_ARP_FIND_DATA** Entries, BOOLEAN Refresh);
  EFI_STATUS (*Delete)(EFI_ARP_PROTOCOL* This, BOOLEAN BySwAddress, const void* AddressBuffer);
  EFI_STATUS (*Flush)(EFI_ARP_PROTOCOL* This);
  EFI_STATUS (*Request)(EFI_ARP_PROTOCOL* This, const void* TargetSwAddress, EFI_EVENT ResolvedEvent,
                        void* TargetHwAddress);
  EFI_STATUS (*Cancel)(EFI_ARP_PROTOCOL* This, const void* TargetSwAddress, EFI_EVENT ResolvedEvent);
};
static_assert(sizeof(EFI_ARP_PROTOCOL) == 56);

using EFI_ARP_SERVICE_BINDING_PROTOCOL = ServiceBindingOf<EFI_ARP_PROTOCOL>;
