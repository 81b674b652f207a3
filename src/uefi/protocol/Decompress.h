// Expanding data in the UEFI compressed format (UEFI 19.5).
#pragma once

#include "uefi/Status.h"

struct EFI_DECOMPRESS_PROTOCOL {
  static constexpr EFI_GUID Guid = "D8117CFE-94A6-11D4-9A3A-0090273FC14D"_guid;

  EFI_STATUS (*GetInfo)(EFI_DECOMPRESS_PROTOCOL* This, const void* Source, UINT32 SourceSize, UINT32* DestinationSize,
                        UINT32* ScratchSize);
  EFI_STATUS (*Decompress)(EFI_DECOMPRESS_PROTOCOL* This, const void* Source, UINT32 SourceSize, void* Destination,
                           UINT32 DestinationSize, void* Scratch, UINT32 ScratchSize);
};
static_assert(sizeof(EFI_DECOMPRESS_PROTOCOL) == 16);
