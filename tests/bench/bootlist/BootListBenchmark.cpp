// From Frontdesk's start to a drawn boot manager list, with 100 options beside the same with 10.
#include <stdexcept>

#include "lib/base/DevicePath.h"
#include "lib/loadoption/Order.h"
#include "tests/support/Benchmark.h"
#include "tests/support/TestMachine.h"

namespace {

// Every run gets a new machine with options 0 to Options - 1 stored before the clock starts, so
// only Frontdesk's start and the way to the list are timed.
Figure TimeToList(int Options) {
  Figure Best{};
  for (int Run = 0; Run < 5; ++Run) {
    TestMachine Machine;
    Machine.StartEverything();
    for (int Number = 0; Number < Options; ++Number) {
      const DevicePath Path = PlatFileDevicePath(nullptr, Format(u"\\EFI\\system%d\\loader.efi", Number)).value();
      auto Option =
          FillLoadOptionRecord(Number, LoadOptionTypeBoot, LOAD_OPTION_ACTIVE, Format(u"System %d", Number), Path);
      StoreNewLoadOption(Option.value());
    }
    const Figure Time = BestTime(
        [&] {
          Machine.Start("Frontdesk");
          Machine.Type(Key::Down + Key::Down + Key::Enter);
        },
        1);
    // Counting from 0, "System 9" exists with 10 options as well as with 100, so one check fits
    // both.
    if (!Machine.Term().Find("System 9"))
      throw std::runtime_error("no list on this screen:\n" + Machine.Term().Rows());
    // Best starts at zero, which no time could beat, so run 0 is taken unconditionally.
    Best = Run == 0 || Time.Value < Best.Value ? Time : Best;
  }
  return Best;
}

}  // namespace

int main() {
  Scoreboard Board;
  Board.Compare("boot manager list, 100 options", TimeToList(100), "10 options", TimeToList(10), AtMost(10));
  return Board.ExitCode();
}
