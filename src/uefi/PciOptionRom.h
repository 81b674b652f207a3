// The images of a PCI expansion ROM (PCI Firmware 3.0, 5.1) and the UEFI fields of their header (UEFI 14.4.2).
#pragma once

#include "uefi/Types.h"

inline constexpr UINT16 PCI_EXPANSION_ROM_HEADER_SIGNATURE = 0xAA55;
inline constexpr UINT32 EFI_PCI_EXPANSION_ROM_HEADER_EFISIGNATURE = 0x0EF1;
inline constexpr UINT32 PCI_DATA_STRUCTURE_SIGNATURE = 0x5249'4350;  // "PCIR"
inline constexpr UINTN PCI_EXPANSION_ROM_UNIT = 512;                 // Of the sizes below.

inline constexpr UINT8 PCI_CODE_TYPE_EFI_IMAGE = 0x03;
inline constexpr UINT8 PCI_LAST_IMAGE_INDICATOR = 0x80;

inline constexpr UINT16 EFI_PCI_EXPANSION_ROM_HEADER_COMPRESSED = 0x0001;

struct [[gnu::packed]] EFI_PCI_EXPANSION_ROM_HEADER {
  UINT16 Signature;
  UINT16 InitializationSize;
  UINT32 EfiSignature;
  UINT16 EfiSubsystem;
  UINT16 EfiMachineType;
  UINT16 CompressionType;
  UINT8 Reserved[8];
  UINT16 EfiImageHeaderOffset;
  UINT16 PcirOffset;
};
static_assert(sizeof(EFI_PCI_EXPANSION_ROM_HEADER) == 0x1A);

// As PCI 2.3 lays it out; later revisions add fields after Indicator.
struct [[gnu::packed]] PCI_DATA_STRUCTURE {
  UINT32 Signature;
  UINT16 VendorId;
  UINT16 DeviceId;
  UINT16 Reserved0;
  UINT16 Length;
  UINT8 Revision;
  UINT8 ClassCode[3];
  UINT16 ImageLength;
  UINT16 CodeRevision;
  UINT8 CodeType;
  UINT8 Indicator;
  UINT16 Reserved1;
};
static_assert(sizeof(PCI_DATA_STRUCTURE) == 24 && offsetof(PCI_DATA_STRUCTURE, ImageLength) == 0x10 &&
              offsetof(PCI_DATA_STRUCTURE, CodeType) == 0x14);
