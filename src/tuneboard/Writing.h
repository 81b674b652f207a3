// A write as the protocols offer it: the size rule, the callbacks that watch the token, and then the value.
// Each takes a local token number when Guid is nullptr.
#pragma once

#include "uefi/protocol/Pcd.h"

// A pointer write that is too large sets *Size to the token's maximum.
EFI_STATUS WriteExTokenValue(const EFI_GUID* Guid, UINTN TokenNumber, const void* Data, UINTN* Size, bool IsPointer);

EFI_STATUS CreateCallbackTable();
EFI_STATUS PcdCallbackOnSet(const EFI_GUID* Guid, UINTN TokenNumber, PCD_PROTOCOL_CALLBACK Routine);
EFI_STATUS PcdCancelCallback(const EFI_GUID* Guid, UINTN TokenNumber, PCD_PROTOCOL_CALLBACK Routine);
