// Timing the boot, and leaving a summary of the timings for the operating system.
#pragma once

#include "uefi/Status.h"

// A TimeStamp of 0 is now. Without the platform's service these are EFI_OUT_OF_RESOURCES and EFI_NOT_FOUND.
EFI_STATUS BeginPerfSpan(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT64 TimeStamp,
                         UINT32 Identifier);
EFI_STATUS FinishPerfSpan(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT32 Identifier);

// Ends the span "BDS", and writes every span of a millisecond or more to the buffer that the platform published.
EFI_STATUS CollectBootPerfRecords();
