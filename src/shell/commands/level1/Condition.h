// The tests that an "if" is made of.
#pragma once

#include "shell/library/Invocation.h"

struct ComparisonStyle {
  bool CaseInsensitive = false;
  bool ForceString = false;
};

// Words are one test and then the "and", "or" or "then" that ends it. A malformed test is reported.
Result<bool> EvaluateTest(const Invocation& Call, WordList Words, ComparisonStyle Style);
