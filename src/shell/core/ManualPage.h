// Reads manual pages: a ".TH" title line, then sections that each open with ".SH" and a name; "#" begins a comment.
// Both readers give the lines of the sections asked for (all, when Sections is nullptr), each ended by CR LF, and
// EFI_NOT_FOUND when there are none or the page is another command's.
#pragma once

#include "lib/base/Text.h"

// A text that may hold several pages. Its empty lines are dropped. A title without a quoted description is
// EFI_DEVICE_ERROR.
Result<Text> ReadManualText(TextView Pages, TextView Command, const CHAR16* Sections);

// A file, of which only the first page counts. NextLine answers EFI_END_OF_FILE after the last.
Result<Text> ReadManualLines(FunctionRef<Result<TextView>()> NextLine, TextView Command, const CHAR16* Sections);
