// What happens to the text of a command line before it is split: aliases, variables and the "-?" request for help.
#pragma once

#include "lib/base/Text.h"

// A line that grows beyond the longest string there may be is EFI_OUT_OF_RESOURCES.
Result<Text> ExpandCommandLine(TextView CmdLine);

// Replaces each Name in Line; with KeepAfterCaret, not one that follows a "^". A line that would grow longer than
// Longest is EFI_BUFFER_TOO_SMALL.
EFI_STATUS Substitute(Text& Line, TextView Name, TextView Value, bool KeepAfterCaret, UINTN Longest);
