// Reading the redirection operators of a command line.
#pragma once

#include "lib/base/Text.h"

enum Stream : UINT8 { kStdIn, kStdOut, kStdErr, kStreamCount };

struct RedirectTarget {
  Text Name;  // Empty when the stream is left alone.
  bool IsVariable = false;
  bool Append = false;
  bool IsAscii = false;
};
using RedirectTargets = std::array<RedirectTarget, kStreamCount>;

// Cuts Line at its first operator. One that is given twice is EFI_NOT_FOUND; two for the same stream, or one without
// a name, EFI_INVALID_PARAMETER.
Result<RedirectTargets> TakeRedirections(Text& Line);
