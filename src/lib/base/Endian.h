// Numbers as the wire stores them. A wrapper has no alignment, so a header made of them needs no packing.
#pragma once

#include <bit>

#include "uefi/Types.h"

static_assert(std::endian::native == std::endian::little, "UEFI's own layouts are read as plain packed fields");

template <class T, UINTN Size = sizeof(T)>
class BigEndian {
 public:
  using Number = T;

  BigEndian() = default;
  constexpr BigEndian(T Value) {
    for (UINTN Index = 0; Index < Size; ++Index)
      mBytes[Index] = static_cast<UINT8>(Value >> 8 * (Size - 1 - Index));
  }
  constexpr operator T() const {
    T Value = 0;
    for (const UINT8 Byte : mBytes)
      Value = Value << 8 | Byte;
    return Value;
  }

 private:
  UINT8 mBytes[Size];
};

using BigEndian24 = BigEndian<UINT32, 3>;
