// Memory types, attributes and the descriptors of the memory map (UEFI 7.2).
#pragma once

#include "uefi/Types.h"

// Declares the values that page allocation and the memory map share, with memory counted in pages
// of 4096 bytes.
inline constexpr UINTN EFI_PAGE_SIZE = 4096;

// Rounds up without the overflow that adding 4095 first could cause: 4097 gives 1 + 1 = 2, and 0
// gives 0.
constexpr UINTN EFI_SIZE_TO_PAGES(UINTN Size) { return Size / EFI_PAGE_SIZE + (Size % EFI_PAGE_SIZE != 0); }

enum EFI_ALLOCATE_TYPE : UINT32 { AllocateAnyPages, AllocateMaxAddress, AllocateAddress };

enum EFI_MEMORY_TYPE : UINT32 {
  EfiReservedMemoryType,
  EfiLoaderCode,
  EfiLoaderData,
  EfiBootServicesCode,
  EfiBootServicesData,
  EfiRuntimeServicesCode,
  EfiRuntimeServicesData,
  EfiConventionalMemory,
  EfiUnusableMemory,
  EfiACPIReclaimMemory,
  EfiACPIMemoryNVS,
  EfiMemoryMappedIO,
  EfiMemoryMappedIOPortSpace,
  EfiPalCode,
  EfiPersistentMemory,
  EfiMaxMemoryType,
};

inline constexpr UINT64 EFI_MEMORY_UC = 0x1;
inline constexpr UINT64 EFI_MEMORY_WB = 0x8;
inline constexpr UINT64 EFI_MEMORY_RUNTIME = UINT64{1} << 63;

inline constexpr UINT32 EFI_MEMORY_DESCRIPTOR_VERSION = 1;

struct EFI_MEMORY_DESCRIPTOR {
  EFI_MEMORY_TYPE Type;
  EFI_PHYSICAL_ADDRESS PhysicalStart;
  EFI_VIRTUAL_ADDRESS VirtualStart;
  UINT64 NumberOfPages;
  UINT64 Attribute;
};
// Firmware's descriptors may be longer, so step through a map by the size GetMemoryMap returns,
// not by 40.
static_assert(sizeof(EFI_MEMORY_DESCRIPTOR) == 40);
