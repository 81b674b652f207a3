// Keeps scripts, pipes and nested shells from using up the stack, of which firmware gives an image 128 KiB. All the
// shells on one stack count in the record of the outermost, which each hands to the images that it starts.
#pragma once

#include "lib/base/Memory.h"
#include "uefi/protocol/ShellParameters.h"

struct NestingRecord {
  static constexpr EFI_GUID Guid = "5E1D8A47-30C6-4B9F-9A72-B6C4E0F3D158"_guid;

  UINTN Depth = 0;
  // The limit was reached. Every script and pipe stops until the next prompt: were only the innermost to stop, a script
  // that starts itself twice would still run for ever.
  bool Exceeded = false;
  bool PipeReported = false;                 // And the user has been told so by one pipe; the others keep quiet.
  SHELL_FILE_HANDLE ConsoleInput = nullptr;  // The outermost shell's standard input.
};

extern NestingRecord* gNesting;

// One step deeper until the scope ends.
class [[nodiscard]] NestingLevel : Pinned {
 public:
  // An image's frames are not ours to know, so it counts for several lines.
  enum Cost : UINTN { kLine = 1, kImage = 4 };

  explicit NestingLevel(Cost Step) : mStep(Step) {
    gNesting->Depth += mStep;
    gNesting->Exceeded |= IsTooDeep();
  }
  ~NestingLevel() { gNesting->Depth -= mStep; }

  bool IsTooDeep() const { return gNesting->Depth > kDeepest; }

 private:
  static constexpr UINTN kDeepest = 64;

  const UINTN mStep;
};
