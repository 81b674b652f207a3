// The 802.1Q virtual networks of an adapter (UEFI 27.1).
#pragma once

#include "uefi/Status.h"

struct EFI_VLAN_FIND_DATA {
  UINT16 VlanId;
  UINT8 Priority;
};
static_assert(sizeof(EFI_VLAN_FIND_DATA) == 4);

struct EFI_VLAN_CONFIG_PROTOCOL {
  static constexpr EFI_GUID Guid = "9E23D768-D2F3-4366-9FC3-3A7ABA864374"_guid;

  EFI_STATUS (*Set)(EFI_VLAN_CONFIG_PROTOCOL* This, UINT16 VlanId, UINT8 Priority);
  EFI_STATUS (*Find)(EFI_VLAN_CONFIG_PROTOCOL* This, const UINT16* VlanId, UINT16* NumberOfVlan,
                     EFI_VLAN_FIND_DATA** Entries);
  EFI_STATUS (*Remove)(EFI_VLAN_CONFIG_PROTOCOL* This, UINT16 VlanId);
};
static_assert(sizeof(EFI_VLAN_CONFIG_PROTOCOL) == 24);
