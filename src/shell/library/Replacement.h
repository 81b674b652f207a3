// Putting a new file in the place of an old one without ever being left with neither.
#pragma once

#include "shell/library/Files.h"

// While it lasts, the old file is kept beside its place under another name. Unless Commit is called, whatever was
// written to the place is removed and the old file comes back. Close the new file before either happens.
class Replacement {
 public:
  Replacement(Replacement&&) = default;
  ~Replacement();

  enum Means { kByRenaming, kByRenamingOrCopying };  // Not every file system can rename.

  // Leaves Path, which is absolute, free for the new file. There need not be an old one.
  static Result<Replacement> Begin(TextView Path, Means SetAside = kByRenamingOrCopying);

  // The new file is whole, and the old one goes.
  void Commit();

 private:
  Replacement() = default;

  Text mPath;  // Empty once there is nothing to undo.
  Text mKeptPath;
};

// Gives an open file a new name, which may be a path from the root of its volume.
EFI_STATUS RenameOpenFile(SHELL_FILE_HANDLE Handle, TextView NewName);
