// PCI option ROM images put together for tests, laid out as PCI Firmware 3.0 and UEFI 14.4.2 describe them.
#pragma once

#include <optional>
#include <string>

#include "uefi/Types.h"

struct RomImageSpec {
  std::string Driver;
  UINT8 CodeType = 3;  // A UEFI image.
  bool Last = false;
  UINT16 Compression = 0;
  UINT16 Subsystem = 11;              // A boot service driver.
  std::optional<UINT16> Units;        // Of the whole image, if not those that it needs.
  std::optional<UINT16> Initialized;  // The same for the part that holds the driver.
};

inline constexpr size_t kRomPcirOffset = 0x1C;
inline constexpr size_t kRomDriverOffset = 0x40;

inline void PutLittleEndian(std::string& Bytes, size_t Offset, UINT32 Value, size_t Width) {
  for (size_t Byte = 0; Byte < Width; ++Byte)
    Bytes[Offset + Byte] = static_cast<char>(Value >> 8 * Byte);
}

inline std::string RomImage(const RomImageSpec& Spec) {
  constexpr size_t kUnit = 512;
  const size_t Size = (kRomDriverOffset + Spec.Driver.size() + kUnit - 1) / kUnit * kUnit;
  std::string Image(Size, '\0');
  PutLittleEndian(Image, 0x00, 0xAA55, 2);
  PutLittleEndian(Image, 0x02, Spec.Initialized.value_or(Size / kUnit), 2);
  PutLittleEndian(Image, 0x04, 0x0EF1, 4);
  PutLittleEndian(Image, 0x08, Spec.Subsystem, 2);
  PutLittleEndian(Image, 0x0A, 0xAA64, 2);
  PutLittleEndian(Image, 0x0C, Spec.Compression, 2);
  PutLittleEndian(Image, 0x16, kRomDriverOffset, 2);
  PutLittleEndian(Image, 0x18, kRomPcirOffset, 2);
  Image.replace(kRomPcirOffset, 4, "PCIR");
  PutLittleEndian(Image, kRomPcirOffset + 0x0A, 24, 2);
  PutLittleEndian(Image, kRomPcirOffset + 0x10, Spec.Units.value_or(Size / kUnit), 2);
  Image[kRomPcirOffset + 0x14] = static_cast<char>(Spec.CodeType);
  Image[kRomPcirOffset + 0x15] = Spec.Last ? '\x80' : '\0';
  Image.replace(kRomDriverOffset, Spec.Driver.size(), Spec.Driver);
  return Image;
}
