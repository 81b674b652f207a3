// Conversion between a block of bytes and the "&OFFSET=&WIDTH=&VALUE=" elements of a configuration string (UEFI 35.2).
#pragma once

#include "lib/base/Text.h"
#include "uefi/protocol/HiiConfigRouting.h"

// Removes "GUID=...&NAME=...&PATH=..." from Config, and gives the digits of the path.
Result<TextView> TakeConfigHeader(TextView& Config);

// Gives the string to a caller who will free it.
EFI_STATUS HandOver(Text Config, CHAR16** Results);

EFI_STATUS BlockToConfig(EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* Request, const UINT8* Block,
                         UINTN BlockSize, CHAR16** Config, const CHAR16** Progress);

// The block is written only when all of the string is good and fits. BlockSize then becomes the index of the last byte
// written, as the standard has it; for too small a block it becomes the size needed.
EFI_STATUS ConfigToBlock(EFI_HII_CONFIG_ROUTING_PROTOCOL* This, const CHAR16* Response, UINT8* Block, UINTN* BlockSize,
                         const CHAR16** Progress);
