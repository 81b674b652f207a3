// The hook through which an IP driver lets IPsec transform its datagrams (UEFI 28.8).
#pragma once

#include "uefi/Status.h"
#include "uefi/protocol/NetworkFragment.h"

enum EFI_IPSEC_TRAFFIC_DIR : UINT32 { EfiIPsecInBound, EfiIPsecOutBound };

using EFI_IPSEC_FRAGMENT_DATA = EFI_NETWORK_FRAGMENT_DATA;

struct EFI_IPSEC2_PROTOCOL {
  static constexpr EFI_GUID Guid = "A3979E64-ACE8-4DDC-BC07-4D66B8FD0977"_guid;

  EFI_STATUS (*ProcessExt)(EFI_IPSEC2_PROTOCOL* This, EFI_HANDLE NicHandle, UINT8 IpVer, void* IpHead, UINT8* LastHead,
                           void** OptionsBuffer, UINT32* OptionsLength, EFI_IPSEC_FRAGMENT_DATA** FragmentTable,
                           UINT32* FragmentCount, EFI_IPSEC_TRAFFIC_DIR TrafficDirection, EFI_EVENT* RecycleSignal);
  EFI_EVENT DisabledEvent;
  BOOLEAN DisabledFlag;
};
static_assert(sizeof(EFI_IPSEC2_PROTOCOL) == 24);
