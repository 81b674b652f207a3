// The names that the editors accept for files, and the one they make up for a new file.
#pragma once

#include "lib/base/Text.h"

// Whether the last item of the path (after the last "\" or ":") has 1 to 255 characters, and the whole path none of
// the characters that no file name may hold.
bool CheckEditFileName(TextView Name);

// "NewFile0.txt" for the extension "txt", or the first of NewFile1, NewFile2 and so on that is not in the current
// directory.
Result<Text> MakeNewFileName(TextView Extension);
