// Part of every fuzz target of the fuzz build: gathers the coverage of images, which come and go, into counters that
// stay. An image's are taken when it is unloaded and after each input.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace {

[[gnu::section("__libfuzzer_extra_counters"), gnu::used]] uint8_t mLasting[1 << 17];

// Never destroyed, since images may be unloaded as the process ends.
auto& mImages = *new std::vector<std::span<uint8_t>>;

// The number of an image's counters picks their place, so it is the same at every load.
[[clang::no_sanitize("address", "undefined", "coverage")]] void Gather(std::span<uint8_t> Counters) {
  constexpr size_t kScatter = 40503;
  size_t Place = Counters.size() * kScatter;
  for (uint8_t *Counter = Counters.data(), *End = Counter + Counters.size(); Counter != End; ++Counter, ++Place) {
    mLasting[Place % sizeof mLasting] += *Counter;
    *Counter = 0;
  }
}

}  // namespace

extern "C" {

void BrimwickHostAddCounters(uint8_t* Begin, uint8_t* End) { mImages.emplace_back(Begin, End); }

void BrimwickHostRemoveCounters(uint8_t* Begin) {
  std::erase_if(mImages, [Begin](std::span<uint8_t> Counters) {
    if (Counters.data() == Begin)
      Gather(Counters);
    return Counters.data() == Begin;
  });
}

int __real_LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

int __wrap_LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const int Verdict = __real_LLVMFuzzerTestOneInput(Data, Size);
  std::ranges::for_each(mImages, Gather);
  return Verdict;
}
}
