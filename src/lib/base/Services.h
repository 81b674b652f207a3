// The tables and the handle that the firmware gave this image at its start.
#pragma once

#include "uefi/SystemTable.h"

extern EFI_HANDLE gImageHandle;
extern EFI_SYSTEM_TABLE* gST;
extern EFI_BOOT_SERVICES* gBS;
extern EFI_RUNTIME_SERVICES* gRT;

// The image's base name, for assertion reports.
extern const CHAR8* gImageName;

// Makes the library usable. Every image's start code calls it before the image's own entry point.
void BindServices(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable, const CHAR8* ImageName);

// Lets UnloadImage remove this image, by calling Unload.
EFI_STATUS SetUnloadHandler(EFI_STATUS (*Unload)(EFI_HANDLE ImageHandle));

// Whoever changes one of the standard tables calls this afterwards.
void RefreshTableHeaderCrc(EFI_TABLE_HEADER& Header);

// The configuration table with this GUID, or nullptr.
void* PlatConfigTableLookup(const EFI_GUID& TableGuid);
