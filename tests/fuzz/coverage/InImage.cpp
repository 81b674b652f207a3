// Part of every image of the fuzz build. libFuzzer would keep the address of an image's coverage counters after the
// image has been unloaded, so they go to InProgram.cpp in its place.
#include <stdint.h>

extern "C" {

[[gnu::visibility("default")]] void BrimwickHostAddCounters(uint8_t* Begin, uint8_t* End);
[[gnu::visibility("default")]] void BrimwickHostRemoveCounters(uint8_t* Begin);

static uint8_t* mCounters;

// The instrumentation calls these two as the image is loaded. Being hidden, they come before libFuzzer's.
void __sanitizer_cov_8bit_counters_init(uint8_t* Begin, uint8_t* End) {
  mCounters = Begin;
  BrimwickHostAddCounters(Begin, End);
}
void __sanitizer_cov_pcs_init(const uintptr_t*, const uintptr_t*) {}

[[gnu::destructor]] static void OnUnload() { BrimwickHostRemoveCounters(mCounters); }
}
