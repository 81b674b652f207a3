// Pipes: the left part of a line runs to its end into a memory file, which the right part then reads.
#pragma once

#include <optional>

#include "lib/base/Text.h"

struct PipeParts {
  TextView Left;
  TextView Right;
  bool IsUnicode;  // "|" and not "|a".
};

// At the first "|" that is neither escaped nor between double quotes.
std::optional<PipeParts> SplitAtPipe(TextView Line);

inline bool HasUnquotedPipe(TextView Line) { return SplitAtPipe(Line).has_value(); }

// The right part runs only if the left could be run. ExitStatus is that of the last to run.
EFI_STATUS RunPipedCommands(TextView Line, EFI_STATUS& ExitStatus);
