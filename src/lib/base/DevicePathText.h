// Device paths to and from their text (UEFI 10.6).
#pragma once

#include "lib/base/DevicePath.h"

struct DevicePathStyle {
  bool DisplayOnly = false;     // Shorter, and not always enough to make the path again.
  bool AllowShortcuts = false;  // "VenVt100()" for the vendor node with that GUID, and the like.
};
inline constexpr DevicePathStyle kDisplayStyle{.DisplayOnly = true, .AllowShortcuts = true};

// No path gives an empty text.
[[nodiscard]] Text PlatDevicePathToText(DevicePathView Path, DevicePathStyle Style = {});
[[nodiscard]] Text PlatDevicePathNodeToText(DevicePathNode Node, DevicePathStyle Style = {});

// Text that does not begin with the name of a kind of node and "(" is a file name. Arguments left out are zero, or
// the standard's default keyword; one that is malformed, too large or one too many is EFI_INVALID_PARAMETER.
Result<DevicePath> PlatDevicePathFromText(TextView Rest);

// A path of that one node.
Result<DevicePath> PlatDevicePathNodeFromText(TextView Node);
