// The file names that Tab offers for the last word of a line.
#pragma once

#include "lib/base/Text.h"

struct Completion {
  UINTN Start = 0;     // Each name replaces the line from here on.
  Vector<Text> Names;  // In quotes where they need them.
};

Result<Completion> CompleteFileName(TextView Line);
