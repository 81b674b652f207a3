// How a fuzz target reports what it found: the report on standard error, then an abort, which the fuzzer keeps.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

inline void Require(bool Holds, std::string_view Report) {
  if (Holds)
    return;
  std::fprintf(stderr, "%.*s%s", static_cast<int>(Report.size()), Report.data(), Report.ends_with('\n') ? "" : "\n");
  std::abort();
}
