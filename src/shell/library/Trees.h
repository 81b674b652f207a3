// For commands that walk directory trees: where a name really leads, what a directory holds, and a walk through all
// that lies below one.
#pragma once

#include "shell/library/Files.h"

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

// Walks an entry and everything below it, depth first and in the volume's order. The levels still to be walked are
// kept on the heap, so a walk goes as deep as the volume does while the stack stays as it is, and only a lack of memory
// stops it. A loop in the directories of a damaged volume ends too, where its path can no longer be opened or the
// memory runs out.
//
//   TreeWalk Walk(Entry.FullName, *Entry.Info);
//   while (const auto Step = TRY(Walk.Next()))
//     if (!Step->Leaving && IsDirectory(Step->Info))
//       TRY(Walk.Enter());
class TreeWalk : Pinned {
 public:
  struct Step {
    const CHAR16* Path;
    const EFI_FILE_INFO& Info;
    UINTN Depth;   // 0 for the entry that the walk begins with.
    bool Leaving;  // After everything in a directory that was entered.
  };

  // Both must outlast the walk.
  TreeWalk(const CHAR16* Path, const EFI_FILE_INFO& Info) : mTopPath(Path), mTopInfo(Info) {}

  // An entry on the way down, or a directory that was entered on the way back up; nothing once the walk is over. What
  // it gives lasts until the next call.
  Result<std::optional<Step>> Next();

  // Reads the directory that Next has just given on the way down, whose entries come next; gives how many there are.
  Result<UINTN> Enter();

 private:
  struct Level {
    const EFI_FILE_INFO* Info;
    UINTN PathLength;
    Vector<Owned<EFI_FILE_INFO>> Entries;
    UINTN Next = 0;
  };

  const CHAR16* const mTopPath;
  const EFI_FILE_INFO& mTopInfo;
  bool mBegun = false;
  const EFI_FILE_INFO* mArrival = nullptr;  // What Enter would go into.
  Text mPath;                               // Of the last step; each level's is the first PathLength characters.
  Vector<Level> mLevels;
};

inline bool IsReadOnly(const EFI_FILE_INFO& Info) { return (Info.Attribute & EFI_FILE_READ_ONLY) != 0; }

// A handle of the shell's is a file protocol instance.
inline EFI_FILE_PROTOCOL* AsFileProtocol(SHELL_FILE_HANDLE Handle) { return static_cast<EFI_FILE_PROTOCOL*>(Handle); }
