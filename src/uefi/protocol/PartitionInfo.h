// A partition's entry in its disk's table (UEFI 13.18).
#pragma once

#include "uefi/Types.h"

struct EFI_PARTITION_INFO_PROTOCOL {
  static constexpr EFI_GUID Guid = "8CF2F62C-BC9B-4821-808D-EC9EC421A1A0"_guid;

  UINT32 Revision;
  UINT32 Type;   // Other, MBR or GPT, from 0.
  UINT8 System;  // 1 for an EFI system partition.
  UINT8 Reserved[7];
  UINT8 Info[128];
};
static_assert(sizeof(EFI_PARTITION_INFO_PROTOCOL) == 144);
