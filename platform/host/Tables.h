// The service tables, whose entries lead to the live machine.
#pragma once

#include "uefi/SystemTable.h"

EFI_BOOT_SERVICES MakeBootServices();
EFI_RUNTIME_SERVICES MakeRuntimeServices();

// Brings a table's CRC-32 up to date.
void Seal(EFI_TABLE_HEADER& Table);
