// The host machine as a whole process, against Linux tools: how fast the Shell starts, loops, copies, compares
// and lists.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "platform/host/BuildDirectory.h"
#include "tests/support/Benchmark.h"
#include "tests/support/ScratchDirectory.h"

namespace {

constexpr int kStartupRuns = 20;
constexpr int kCommandRuns = 5;
constexpr Figure kMemoryBudget = {32, "MiB"};
// Linux gives ru_maxrss in KiB, so 32,768 becomes 32 MiB.
constexpr double kKibPerMib = 1024;

// Both end with a code of 0 only if the last pass was made.
constexpr const char* kShellLoop = R"(@echo -off
fs0:
for %i run (1 %1)
  if %i gt 500 then
    set -v high %i
  else
    set -v low %i
  endif
endfor
if not "%high%" == %1 then
  exit 1
endif
)";
// The number of passes is written into the text, so it must stay equal to the one that main gives
// to Loop for the timed script.
constexpr const char* kBashLoop = R"(
for ((i = 1; i <= 100000; i++)); do
  if [ $i -gt 500 ]; then high=$i; else low=$i; fi
done
[ $high = 100000 ])";

// Runs a program without input or output, and returns the most memory that it held.
Figure Run(std::vector<const char*> Words) {
  // posix_spawnp finds the end of the arguments by a null pointer. Words is a copy, so the
  // caller's list stays as it was.
  Words.push_back(nullptr);
  posix_spawn_file_actions_t Files;
  posix_spawn_file_actions_init(&Files);
  posix_spawn_file_actions_addopen(&Files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t Child = 0;
  int Status = posix_spawnp(&Child, Words[0], &Files, nullptr, const_cast<char**>(Words.data()), environ);
  posix_spawn_file_actions_destroy(&Files);

  rusage Usage{};
  // Status first holds the spawn's error and then the wait status. The order of the tests matters:
  // without a child there is nothing to wait for. An exit code other than 0 and a death by signal
  // both leave it nonzero.
  if (Status != 0 || wait4(Child, &Status, 0, &Usage) != Child || Status != 0)
    throw std::runtime_error(std::string(Words[0]) + " failed");
  return {Usage.ru_maxrss / kKibPerMib, "MiB"};
}

}  // namespace

int main() {
  const std::string Machine = BuildDirectory::OfProgram().Path() + "/brimwick";
  const ScratchDirectory Volume;
  Volume.Write("loop.nsh", kShellLoop);
  // Returns the memory figure of Run, so the same lambda serves BestTime for the time and a plain
  // call for the memory.
  const auto Start = [&] {
    return Run({Machine.c_str(), "--volume", Volume.Path().c_str(), "--", "-nostartup", "-exit"});
  };
  // Passes reaches the script as %1, which is both the loop's end and the value checked after it.
  const auto Loop = [&](const char* Passes) {
    return Run({Machine.c_str(), "--volume", Volume.Path().c_str(), "--", "-exit", "loop.nsh", Passes});
  };

  Scoreboard Board;
  Board.Compare("start to exit", BestTime(Start, kStartupRuns), "bash -c true",
                BestTime([] { Run({"bash", "-c", "true"}); }, kStartupRuns), AtMost(10));
  Board.Compare("its memory", Start(), "the budget", kMemoryBudget, AtMost(1));
  Board.Compare("script, 100,000 passes", BestTime([&] { Loop("100000"); }), "bash",
                BestTime([] { Run({"bash", "-c", kBashLoop}); }), AtMost(5));
  // The passes differ by a factor of 100, so even a small leak in each would show here.
  Board.Compare("its memory", Loop("100000"), "that of 1,000 passes", Loop("1000"), AtMost(1.1));

  // Times a whole process, the Shell's start included. The script is written before the clock
  // starts, and ends with the command's result so that a failure makes Run throw.
  const auto Command = [&](const char* Line) {
    Volume.Write("line.nsh", std::string("fs0:\n") + Line + "\nexit %lasterror%\n");
    return BestTime([&] { Run({Machine.c_str(), "--volume", Volume.Path().c_str(), "--", "-exit", "line.nsh"}); },
                    kCommandRuns);
  };
  Volume.Write("big", std::string(256 << 20, 'x'));
  // These strings must outlive the lambda below, which hands their characters to dd.
  const std::string From = "if=" + Volume / "big", To = "of=" + Volume / "copy";
  const auto Dd = [&] { Run({"dd", "bs=4096", "status=none", From.c_str(), To.c_str()}); };
  Board.Compare("cp of 256 MiB", Command("cp big copy"), "dd bs=4096", BestTime(Dd, kCommandRuns), AtMost(1.5));

  // The contents are equal, so neither tool can stop at an early difference and both must read to
  // the end.
  Volume.Write("equal", std::string(64 << 20, 'x'));
  Volume.Write("same", std::string(64 << 20, 'x'));
  const std::string Equal = Volume / "equal", Same = Volume / "same";
  const auto Cmp = [&] { Run({"cmp", Equal.c_str(), Same.c_str()}); };
  Board.Compare("comp of two equal 64 MiB files", Command("comp equal same"), "cmp", BestTime(Cmp, kCommandRuns),
                AtMost(10));

  // Each directory is named after its number of files, so 1000/999.txt is the last in the smaller
  // one.
  for (const int Count : {1'000, 10'000})
    for (int Number = 0; Number < Count; ++Number)
      Volume.Write(std::to_string(Count) + "/" + std::to_string(Number) + ".txt", "");
  // Both calls write line.nsh, but each finishes its runs before it returns, so the order in which
  // C++ evaluates them does not matter.
  Board.Compare("ls of 10,000 files", Command("ls 10000"), "of 1,000", Command("ls 1000"), AtMost(15));
  return Board.ExitCode();
}
