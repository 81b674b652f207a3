// Comparing and sorting without regard to case, by the platform's collation protocol.
#pragma once

#include <span>

#include "uefi/DevicePath.h"
#include "uefi/Status.h"
#include "uefi/protocol/UnicodeCollation.h"

// Chooses, once, the instance that serves the platform language. EFI_UNSUPPORTED while there is none; names are
// then compared by the first instance there is.
EFI_STATUS SelectCollationProtocol();
void ForgetCollationProtocol();

// By the instance of the platform language: for the names of commands, aliases and maps.
INTN CompareNames(const CHAR16* First, const CHAR16* Second);
inline bool SameName(const CHAR16* First, const CHAR16* Second) { return CompareNames(First, Second) == 0; }
bool MatchesPattern(const CHAR16* Name, const CHAR16* Pattern);

// By the first instance, whatever the language, so that an order made with them is the same at every start.
INTN CompareTextIgnoringCase(const CHAR16* First, const CHAR16* Second);
INTN CompareDevicePathsAsText(const EFI_DEVICE_PATH_PROTOCOL* First, const EFI_DEVICE_PATH_PROTOCOL* Second);
void SortDevicePathArray(std::span<const EFI_DEVICE_PATH_PROTOCOL*> Paths);
