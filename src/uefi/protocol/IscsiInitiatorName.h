// The name under which this machine logs in to iSCSI targets (UEFI 16.2).
#pragma once

#include "uefi/Status.h"

// A name is ASCII, and its size includes the terminator.
struct EFI_ISCSI_INITIATOR_NAME_PROTOCOL {
  static constexpr EFI_GUID Guid = "59324945-EC44-4C0D-B1CD-9DB139DF070C"_guid;

  EFI_STATUS (*Get)(EFI_ISCSI_INITIATOR_NAME_PROTOCOL* This, UINTN* BufferSize, void* Buffer);
  EFI_STATUS (*Set)(EFI_ISCSI_INITIATOR_NAME_PROTOCOL* This, UINTN* BufferSize, const void* Buffer);
};
static_assert(sizeof(EFI_ISCSI_INITIATOR_NAME_PROTOCOL) == 16);
