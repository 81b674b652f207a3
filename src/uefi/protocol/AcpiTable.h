// Adds tables to those that the ACPI root tables list, and removes them (UEFI 20.2).
#pragma once

#include "uefi/Status.h"

struct EFI_ACPI_TABLE_PROTOCOL {
  static constexpr EFI_GUID Guid = "FFE06BDD-6107-46A6-7BB2-5A9C7EC5275C"_guid;

  // The table is copied.
  EFI_STATUS (*InstallAcpiTable)(EFI_ACPI_TABLE_PROTOCOL* This, const void* AcpiTableBuffer, UINTN AcpiTableBufferSize,
                                 UINTN* TableKey);
  EFI_STATUS (*UninstallAcpiTable)(EFI_ACPI_TABLE_PROTOCOL* This, UINTN TableKey);
};
static_assert(sizeof(EFI_ACPI_TABLE_PROTOCOL) == 16);
