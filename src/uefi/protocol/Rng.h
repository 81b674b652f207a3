// Random numbers (UEFI 37.5).
#pragma once

#include "uefi/Status.h"

using EFI_RNG_ALGORITHM = EFI_GUID;
inline constexpr EFI_RNG_ALGORITHM EFI_RNG_ALGORITHM_RAW = "E43176D7-B6E8-4827-B784-7FFDC4B68561"_guid;

struct EFI_RNG_PROTOCOL {
  static constexpr EFI_GUID Guid = "3152BCA5-EADE-433D-862E-C01CDC291F44"_guid;

  EFI_STATUS (*GetInfo)(EFI_RNG_PROTOCOL* This, UINTN* RNGAlgorithmListSize, EFI_RNG_ALGORITHM* RNGAlgorithmList);
  EFI_STATUS (*GetRNG)(EFI_RNG_PROTOCOL* This, const EFI_RNG_ALGORITHM* RNGAlgorithm, UINTN RNGValueLength,
                       UINT8* RNGValue);
};
static_assert(sizeof(EFI_RNG_PROTOCOL) == 16);
