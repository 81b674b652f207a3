// What a benchmark measures with and how it reports.
#include "tests/support/Benchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

// Times work and judges a figure against its yardstick. BestTime returns the shortest run in
// milliseconds. Compare divides the two figures, holds the ratio against the limit, prints a line
// and remembers a miss, which no later success clears.
Figure BestTime(const std::function<void()>& Work, int Runs) {
  using Stopwatch = std::chrono::steady_clock;
  auto Best = Stopwatch::duration::max();
  for (int Run = 0; Run < Runs; ++Run) {
    const auto Start = Stopwatch::now();
    Work();
    Best = std::min(Best, Stopwatch::now() - Start);
  }
  return {std::chrono::duration<double, std::milli>(Best).count(), "ms"};
}

void Scoreboard::Compare(std::string_view Subject, Figure Ours, std::string_view Yardstick, Figure Theirs,
                         RatioLimit Limit) {
  const double Ratio = Ours.Value / Theirs.Value;
  // The bound itself still counts as met: 6 ms against 2 ms passes at most 3.
  const bool Met = Limit.IsUpper ? Ratio <= Limit.Bound : Ratio >= Limit.Bound;
  mMissed |= !Met;
  std::printf("  %-40s %10.2f %-5s  %-24s %10.2f %-5s  ratio %6.2f, at %s %g: %s\n", std::string(Subject).c_str(),
              Ours.Value, std::string(Ours.Unit).c_str(), std::string(Yardstick).c_str(), Theirs.Value,
              std::string(Theirs.Unit).c_str(), Ratio, Limit.IsUpper ? "most" : "least", Limit.Bound,
              Met ? "met" : "MISSED");
  // Output to a pipe is buffered, so without this the line could appear long after its benchmark.
  std::fflush(stdout);
}

void Scoreboard::Skip(std::string_view Subject, std::string_view Why) {
  std::printf("  %-40s skipped: %s\n", std::string(Subject).c_str(), std::string(Why).c_str());
}
