// The SMBIOS entry points and the header of every structure (SMBIOS 5.2, 6.1). lib/base/Smbios.h walks the tables.
#pragma once

#include "uefi/Types.h"

using SMBIOS_TYPE = UINT8;
inline constexpr SMBIOS_TYPE SMBIOS_TYPE_BIOS_INFORMATION = 0;
inline constexpr SMBIOS_TYPE SMBIOS_TYPE_SYSTEM_INFORMATION = 1;
inline constexpr SMBIOS_TYPE SMBIOS_TYPE_PROCESSOR_INFORMATION = 4;
inline constexpr SMBIOS_TYPE SMBIOS_TYPE_MEMORY_ARRAY_MAPPED_ADDRESS = 19;
inline constexpr SMBIOS_TYPE SMBIOS_TYPE_END_OF_TABLE = 127;

using SMBIOS_HANDLE = UINT16;

// The rest of the formatted area follows, then the strings, each terminated, then one more NUL; two if there are none.
struct [[gnu::packed]] SMBIOS_STRUCTURE {
  SMBIOS_TYPE Type;
  UINT8 Length;  // Of the formatted area, with this header.
  SMBIOS_HANDLE Handle;
};
static_assert(sizeof(SMBIOS_STRUCTURE) == 4);

// Each entry point is a configuration table.
struct [[gnu::packed]] SMBIOS_TABLE_ENTRY_POINT {
  static constexpr EFI_GUID Guid = "EB9D2D31-2D88-11D3-9A16-0090273FC14D"_guid;
  static constexpr CHAR8 kAnchor[] = "_SM_";

  CHAR8 AnchorString[4];
  UINT8 EntryPointStructureChecksum;
  UINT8 EntryPointLength;
  UINT8 MajorVersion;
  UINT8 MinorVersion;
  UINT16 MaxStructureSize;
  UINT8 EntryPointRevision;
  UINT8 FormattedArea[5];
  CHAR8 IntermediateAnchorString[5];  // "_DMI_"
  UINT8 IntermediateChecksum;
  UINT16 TableLength;
  UINT32 TableAddress;
  UINT16 NumberOfSmbiosStructures;
  UINT8 SmbiosBcdRevision;
};
static_assert(sizeof(SMBIOS_TABLE_ENTRY_POINT) == 31);

struct [[gnu::packed]] SMBIOS_TABLE_3_0_ENTRY_POINT {
  static constexpr EFI_GUID Guid = "F2FD1544-9794-4A2C-992E-E5BBCF20E394"_guid;
  static constexpr CHAR8 kAnchor[] = "_SM3_";

  CHAR8 AnchorString[5];
  UINT8 EntryPointStructureChecksum;
  UINT8 EntryPointLength;
  UINT8 MajorVersion;
  UINT8 MinorVersion;
  UINT8 DocRev;
  UINT8 EntryPointRevision;
  UINT8 Reserved;
  UINT32 TableMaximumSize;
  UINT64 TableAddress;
};
static_assert(sizeof(SMBIOS_TABLE_3_0_ENTRY_POINT) == 24);
