// The encoder of the UEFI compressed format, which the platform's decompress protocol expands.
#pragma once

#include "lib/base/Vector.h"

// Writes the compressed form of Source to Destination, which may be nullptr when DestinationSize is 0, and never
// beyond Destination + DestinationSize. DestinationSize becomes the size of the whole compressed form; when that is
// more than was given, the result is EFI_BUFFER_TOO_SMALL and a second call with that much room succeeds.
// EFI_OUT_OF_RESOURCES when the work areas cannot be had, EFI_BAD_BUFFER_SIZE for 4 GiB or more of input.
EFI_STATUS CompressBuffer(ConstByteSpan Source, UINT8* Destination, UINTN& DestinationSize);
