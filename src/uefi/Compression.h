// The compressed data format of UEFI (UEFI 19): a header of two sizes, then blocks of Huffman-coded LZ77 tokens.
#pragma once

#include "uefi/Types.h"

struct CompressedHeader {
  UINT32 CompressedSize;  // Bytes of the bit stream that follows the header.
  UINT32 OriginalSize;
};
static_assert(sizeof(CompressedHeader) == 8);

// What the encoder and the decoder agree on.
namespace Compression {

inline constexpr UINTN kWindowBits = 13;  // A match begins at most 2^13 bytes back.
inline constexpr UINTN kLongestMatch = 256;
inline constexpr UINTN kShortestMatch = 3;

// Literals, then the lengths of matches from the shortest to the longest.
inline constexpr UINTN kLiteralSymbols = 256;
inline constexpr UINTN kCharacterSymbols = kLiteralSymbols + kLongestMatch - kShortestMatch + 1;
// A slot for each number of significant bits of the distance less one.
inline constexpr UINTN kPositionSymbols = kWindowBits + 1;
inline constexpr UINTN kLongestCode = 16;
// Three kinds of run of zero lengths, then the lengths 1 to 16.
inline constexpr UINTN kPreTreeSymbols = kLongestCode + 3;

// A block begins with its number of symbols, then each code tree with its number of lengths.
inline constexpr UINTN kBlockCountBits = 16;
inline constexpr UINTN kPreTreeCountBits = 5;
inline constexpr UINTN kCharacterCountBits = 9;
inline constexpr UINTN kPositionCountBits = 4;

// Zero lengths of the literal and length code: pre-tree symbol 0 is one, symbol 1 is 3 to 18 told in 4 bits, and
// symbol 2 is 20 or more told in 9 bits.
inline constexpr UINTN kShortZeroRunBits = 4;
inline constexpr UINTN kLongZeroRunBits = 9;

// Lengths of the pre-tree and the position code: up to 6 in 3 bits; a longer one as 111, a one bit for each step
// above 7, and a zero.
inline constexpr UINTN kPlainLengthBits = 3;
inline constexpr UINTN kLongestPlainLength = 6;
// Right after the third pre-tree length, 2 bits tell how many of the next three are zero.
inline constexpr UINTN kPreTreeSkipAfter = 3;
inline constexpr UINTN kPreTreeSkipBits = 2;

}  // namespace Compression
