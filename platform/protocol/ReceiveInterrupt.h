// An adapter's promise to tell of arriving frames, which spares its user from polling.
#pragma once

#include "uefi/Types.h"

// Ours, not a standard's. It lies on the handle of the simple network protocol.
struct ReceiveInterruptProtocol {
  static constexpr EFI_GUID Guid = "3C6F1B52-8E07-4D9A-A1C4-5B72E90D64F3"_guid;

  // Signalled, when it is not null, as a frame arrives. The adapter's user sets and clears it.
  EFI_EVENT Arrival;
};
