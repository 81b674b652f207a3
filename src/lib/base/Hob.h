// Reading the list of hand-off blocks.
#pragma once

#include "lib/base/Memory.h"
#include "uefi/Hob.h"

// The record that begins the list, or nullptr when the firmware has no list.
EFI_HOB_HANDOFF_INFO_TABLE* PlatHobList();

// The data of the first GUID extension of this name, or of the first after Previous, an earlier answer.
// EFI_NOT_FOUND when there is none.
Result<ByteSpan> PlatHobNextGuid(const EFI_GUID& Name, ConstByteSpan Previous = {});
