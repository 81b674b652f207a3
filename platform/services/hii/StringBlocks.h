// From the blocks of a string package to a table of its strings, and back (UEFI 33.3.6).
#pragma once

#include "lib/base/Vector.h"

// Where a string lies in the bytes of its package.
struct StringPlace {
  UINT32 Offset;
  UINT32 Length;        // in characters, without the terminator
  UINT8 CharacterSize;  // 1 for SCSU, 2 for UCS-2, 0 where the id is not in use

  bool InUse() const { return CharacterSize != 0; }
  ConstByteSpan WithTerminator(ConstByteSpan Package) const {
    return Package.subspan(Offset, (Length + 1) * CharacterSize);
  }
};

// The places of the strings with the ids 1, 2 and so on, from the blocks that begin at FirstBlock.
Result<Vector<StringPlace>> IndexStringBlocks(ConstByteSpan Package, UINTN FirstBlock);

// The most that a string can take in a package beyond its text: a skip block and its own block type.
inline constexpr UINTN kStringOverhead = 4;

// Appends blocks for the strings, and the end block, to a package header. Font numbers are not written: the platform
// has no fonts.
EFI_STATUS AppendStringBlocks(Buffer& Package, ConstByteSpan Texts, std::span<const StringPlace> Strings);
