// The platform's SMBIOS records (PI volume 5, 6.2).
#pragma once

#include "uefi/Smbios.h"
#include "uefi/Status.h"

// Asks GetNext for the first record, and is its answer after the last.
inline constexpr SMBIOS_HANDLE SMBIOS_HANDLE_PI_RESERVED = 0xFFFE;

struct EFI_SMBIOS_PROTOCOL {
  static constexpr EFI_GUID Guid = "03583FF6-CB36-4940-947E-B9B39F4AFAF7"_guid;

  EFI_STATUS (*Add)(const EFI_SMBIOS_PROTOCOL* This, EFI_HANDLE ProducerHandle, SMBIOS_HANDLE* SmbiosHandle,
                    const SMBIOS_STRUCTURE* Record);
  EFI_STATUS (*UpdateString)(const EFI_SMBIOS_PROTOCOL* This, SMBIOS_HANDLE* SmbiosHandle, UINTN* StringNumber,
                             const CHAR8* String);
  EFI_STATUS (*Remove)(const EFI_SMBIOS_PROTOCOL* This, SMBIOS_HANDLE SmbiosHandle);
  EFI_STATUS (*GetNext)(const EFI_SMBIOS_PROTOCOL* This, SMBIOS_HANDLE* SmbiosHandle, const SMBIOS_TYPE* Type,
                        const SMBIOS_STRUCTURE** Record, EFI_HANDLE* ProducerHandle);
  UINT8 MajorVersion;
  UINT8 MinorVersion;
};
static_assert(sizeof(EFI_SMBIOS_PROTOCOL) == 40);
