// Expanding the UEFI compressed format: an 8-byte header, then Huffman-coded LZ77 blocks with an 8 KiB window.
#pragma once

#include "lib/base/Memory.h"
#include "uefi/Compression.h"

// EFI_INVALID_PARAMETER when Source is too short for the header or for the stream that the header announces.
Result<CompressedHeader> ReadCompressedHeader(ConstByteSpan Source);

// What Expand keeps its code tables in, whatever the input.
extern const UINT32 kDecompressScratchSize;

// Fills Destination, which must hold the original size, from the whole of Source. A stream that does not follow the
// format, or that refers to bytes before the start of the output, is EFI_INVALID_PARAMETER; nothing is read or
// written outside the three buffers.
EFI_STATUS ExpandCompressed(ConstByteSpan Source, ByteSpan Destination, ByteSpan Scratch);
