// What a benchmark measures with and how it reports: each figure beside a yardstick taken in the same run.
//
//   Scoreboard Board;
//   Board.Compare("type, 64 MiB", BestTime([&] { ... }), "cat", BestTime([&] { ... }), AtMost(3));
//   return Board.ExitCode();
#pragma once

#include <functional>
#include <string_view>

struct Figure {
  double Value;
  std::string_view Unit;
};

// The shortest of several runs by the wall clock, in milliseconds: the one least disturbed by other work.
Figure BestTime(const std::function<void()>& Work, int Runs = 3);

// A bound on the ratio of a figure to its yardstick.
struct RatioLimit {
  double Bound;
  bool IsUpper;
};
constexpr RatioLimit AtMost(double Bound) { return {Bound, true}; }
constexpr RatioLimit AtLeast(double Bound) { return {Bound, false}; }

class Scoreboard {
 public:
  void Compare(std::string_view Subject, Figure Ours, std::string_view Yardstick, Figure Theirs, RatioLimit Limit);

  // For a benchmark that cannot run here. It is not a miss.
  static void Skip(std::string_view Subject, std::string_view Why);

  int ExitCode() const { return mMissed ? 1 : 0; }

 private:
  bool mMissed = false;
};
