// The ways in which a test can make storage misbehave.
#pragma once

#include <optional>

#include "uefi/Types.h"

// Fails the Nth operation from now, and only that one: `Faults.Write = 3`.
class NthFailure {
 public:
  void operator=(UINTN Nth) { mLeft = Nth; }

  // Whether the failure is yet to come.
  bool Pending() const { return mLeft != 0; }

  bool Strikes() { return mLeft != 0 && --mLeft == 0; }

 private:
  UINTN mLeft = 0;
};

// Each fails with EFI_DEVICE_ERROR and changes nothing.
struct TransferFaults {
  NthFailure Read;
  NthFailure Write;
  NthFailure Flush;
};

// Read counts the entries of directories too.
struct VolumeFaults : TransferFaults {
  NthFailure Open;
  NthFailure SetInfo;
  NthFailure Delete;  // Gives the warning.

  // The bytes by which files may still grow. Deleting and shrinking give them back.
  std::optional<UINT64> FreeBytes;

  bool ReadOnly = false;

  // As on U-Boot's FAT: a new name or size is refused, and new attributes and times are ignored.
  bool CannotRenameOrResize = false;
};
