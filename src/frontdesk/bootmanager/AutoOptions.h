// The boot options that are made automatically, one for each bootable device that is present.
#pragma once

#include "lib/loadoption/LoadOption.h"

// The optional data that marks such an option. The started image never sees it.
inline constexpr EFI_GUID AUTO_OPTION_DATA_GUID = "8108AC4E-9F11-4D59-850E-E21A522C59B2"_guid;

inline bool IsAutoCreated(const LoadOptionRecord& Option) {
  return SameBytes(Option.OptionalData, BytesOf(AUTO_OPTION_DATA_GUID));
}

// Deletes those whose device is gone and appends one for each new device. Other options are never touched, and
// nothing is when the devices or the options cannot all be listed.
EFI_STATUS RefreshAutoBootOptions();
