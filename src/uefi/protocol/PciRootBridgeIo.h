// The bridge between the processor and one PCI hierarchy (UEFI 14.2).
#pragma once

#include "uefi/Status.h"

enum EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH : UINT32 {
  EfiPciWidthUint8,
  EfiPciWidthUint16,
  EfiPciWidthUint32,
  EfiPciWidthUint64,
};

inline constexpr UINT8 ACPI_ADDRESS_SPACE_DESCRIPTOR = 0x8A;
inline constexpr UINT8 ACPI_END_TAG_DESCRIPTOR = 0x79;

inline constexpr UINT8 ACPI_ADDRESS_SPACE_TYPE_MEM = 0;
inline constexpr UINT8 ACPI_ADDRESS_SPACE_TYPE_IO = 1;
inline constexpr UINT8 ACPI_ADDRESS_SPACE_TYPE_BUS = 2;

// Configuration gives a run of these, then an end tag (ACPI 6.4.3.5.1).
struct [[gnu::packed]] EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR {
  UINT8 Desc;
  UINT16 Len;
  UINT8 ResType;
  UINT8 GenFlag;
  UINT8 SpecificFlag;
  UINT64 AddrSpaceGranularity;
  UINT64 AddrRangeMin;
  UINT64 AddrRangeMax;
  UINT64 AddrTranslationOffset;
  UINT64 AddrLen;
};
static_assert(sizeof(EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR) == 46);

struct [[gnu::packed]] EFI_ACPI_END_TAG_DESCRIPTOR {
  UINT8 Desc;
  UINT8 Checksum;
};
static_assert(sizeof(EFI_ACPI_END_TAG_DESCRIPTOR) == 2);

// The address that Pci.Read and Pci.Write take. A register of 0x100 or more, in PCI Express's extended space, goes in
// the upper half, with the lowest byte 0.
constexpr UINT64 PciRootBridgeAddress(UINT8 Bus, UINT8 Device, UINT8 Function, UINT32 Register) {
  constexpr UINT32 kExtendedRegisters = 0x100;
  const UINT64 Location = UINT64{Bus} << 24 | UINT64{Device} << 16 | UINT64{Function} << 8;
  return Register < kExtendedRegisters ? Location | Register : Location | UINT64{Register} << 32;
}

// The members that the images never call are left without a type.
struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL {
  static constexpr EFI_GUID Guid = "2F707EBB-4A1A-11D4-9A38-0090273FC14D"_guid;

  using Access = EFI_STATUS (*)(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* This, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width,
                                UINT64 Address, UINTN Count, void* Buffer);
  struct Space {
    Access Read, Write;
  };

  EFI_HANDLE ParentHandle;
  void* PollMem;
  void* PollIo;
  Space Mem;
  Space Io;
  Space Pci;
  void* CopyMem;
  void* Map;
  void* Unmap;
  void* AllocateBuffer;
  void* FreeBuffer;
  void* Flush;
  EFI_STATUS (*GetAttributes)(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* This, UINT64* Supports, UINT64* Attributes);
  void* SetAttributes;
  EFI_STATUS (*Configuration)(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* This, void** Resources);
  UINT32 SegmentNumber;
};
static_assert(sizeof(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL) == 152);
