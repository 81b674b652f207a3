// The map names by which the shell knows file systems and block devices.
#pragma once

#include "lib/base/DevicePath.h"
#include "lib/base/List.h"
#include "uefi/protocol/BlockIo.h"

// A device has one entry for each of its names.
struct MappingEntry {
  LIST_ENTRY Link{};
  DevicePath Path;
  Text MapName;               // With its ":".
  Text CurrentDirectoryPath;  // Such as "\efi\boot"; empty at the root.
};

enum MappingKind { MAPPING_FILE_SYSTEM, MAPPING_BLOCK_IO };

// In the order in which they were added.
const List<MappingEntry>& Mappings();

// The entry that the current directory belongs to, or nullptr.
extern MappingEntry* gCurrentMapping;

// UpdatePath adds the volume's usual places for programs to the "path" variable.
EFI_STATUS AddMappingEntry(TextView Name, DevicePathView Path, bool UpdatePath);
void RemoveMappingEntry(MappingEntry& Entry);
void FreeMappings();

// The name includes its ":"; case does not matter.
MappingEntry* LookupMapping(const CHAR16* MapName);

// "FS0:", "FS1:" and so on, or "BLK0:".
[[nodiscard]] Text NextDefaultMapName(MappingKind Kind);

// The paths of the devices with this protocol, in the order in which they get their default names.
Result<Vector<const EFI_DEVICE_PATH_PROTOCOL*>> SortedDevicePaths(const EFI_GUID& Protocol);

// Forgets every name and names every device afresh. EFI_NOT_FOUND when there is none.
EFI_STATUS RebuildMappings();

// Reads the first block, which makes the driver notice a change of medium.
EFI_STATUS RefreshMedia(EFI_BLOCK_IO_PROTOCOL& Device);

// What a path has up to and including its first ":"; empty when it has none.
constexpr TextView MapNameOf(TextView Path) { return Path.substr(0, Path.find(u':') + 1); }
