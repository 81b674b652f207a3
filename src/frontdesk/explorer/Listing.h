// What the file explorer finds on the volumes, apart from how it is shown.
#pragma once

#include "lib/base/DevicePath.h"

struct ExplorerEntry {
  EFI_HANDLE Volume;
  Text Path;  // From the volume's root.
  Text Caption;
  bool IsDirectory;
};

using ExplorerMenu = Vector<ExplorerEntry>;

// The root of each volume that can be opened.
Result<ExplorerMenu> ListVolumes();

// The directories, then the files that may be programs; no more than Most in all.
Result<ExplorerMenu> ListDirectory(const ExplorerEntry& Directory, UINTN Most);

// Attributes is EFI_FILE_DIRECTORY for a folder. What exists already is left as it is.
EFI_STATUS CreateExplorerItem(const ExplorerEntry& Directory, TextView Name, UINT64 Attributes);
