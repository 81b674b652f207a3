// One entry of the fragment tables in which the network protocols pass a packet's data.
#pragma once

#include "uefi/Types.h"

// The standard names this layout once per protocol. As one type, a table passes between layers as it is.
struct EFI_NETWORK_FRAGMENT_DATA {
  UINT32 FragmentLength;
  void* FragmentBuffer;
};
static_assert(sizeof(EFI_NETWORK_FRAGMENT_DATA) == 16);
