// For commands that walk directory trees: where a name really leads, and what a directory holds.
#pragma once

#include "shell/library/Files.h"

// A walk gives up below this. The stack is small, and the directories of a damaged volume may form a loop.
inline constexpr UINTN kDeepestDirectory = 64;

// A volume has several map names, so two paths are compared by where they lead.
struct FilePlace {
  // The file need not exist.
  static Result<FilePlace> Of(const CHAR16* Path);

  // Whether Inner is this place or lies below it.
  bool Holds(const FilePlace& Inner) const;
  bool HoldsCurrentDirectory() const;

  EFI_HANDLE Volume;
  Text PathFromRoot;  // Such as "\efi\boot"; empty for the root.
};

// With exactly one "\" between the two, and cleaned.
Result<Text> JoinPath(TextView Directory, TextView Name);

// Without "." and "..".
Result<Vector<Owned<EFI_FILE_INFO>>> ReadDirectory(const CHAR16* Path);

inline bool IsReadOnly(const EFI_FILE_INFO& Info) { return (Info.Attribute & EFI_FILE_READ_ONLY) != 0; }

// A handle of the shell's is a file protocol instance.
inline EFI_FILE_PROTOCOL* AsFileProtocol(SHELL_FILE_HANDLE Handle) { return static_cast<EFI_FILE_PROTOCOL*>(Handle); }
