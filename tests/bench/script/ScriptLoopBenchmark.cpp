// A script's loop beside the same loop in bash, and whether its memory grows with the passes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/host/BuildDirectory.h"
#include "tests/support/Benchmark.h"
#include "tests/support/ScratchDirectory.h"

namespace {

constexpr int kPasses = 100'000;

// Both scripts take the number of passes, and succeed only if each branch was last taken when it should have been.
constexpr char kShellScript[] = R"(@echo -off
for %i run (1 %1)
  if %i gt 500 then
    set -v late %i
  else
    set -v early %i
  endif
endfor
if %early% ne 500 or %late% ne %1 then
  exit 1
endif
exit 0
)";

constexpr char kBashScript[] = R"(
for ((i = 1; i <= $1; i++)); do
  if [ $i -gt 500 ]; then
    late=$i
  else
    early=$i
  fi
done
[ $early -eq 500 ] && [ $late -eq $1 ]
)";

// Runs a command line, and gives the most memory that it held.
Figure Run(const std::string& Command) {
  const pid_t Child = fork();
  if (Child == 0) {
    execlp("sh", "sh", "-c", ("exec " + Command + " </dev/null >/dev/null").c_str(), nullptr);
    _exit(EXIT_FAILURE);
  }
  int Status = 0;
  rusage Usage{};
  if (wait4(Child, &Status, 0, &Usage) != Child || Status != 0)
    throw std::runtime_error("failed: " + Command);
  return {static_cast<double>(Usage.ru_maxrss), "KiB"};
}

}  // namespace

int main() {
  const ScratchDirectory Volume;
  Volume.Write("loop.nsh", kShellScript);
  Volume.Write("loop.sh", kBashScript);
  const auto Shell = [&](int Passes) {
    return Run("'" + BuildDirectory::OfProgram().Path() + "/brimwick' --volume '" + Volume.Path() +
               "' -- -nomap 'fs0:\\loop.nsh' " + std::to_string(Passes));
  };
  const auto Bash = [&] { Run("bash '" + Volume / "loop.sh" + "' " + std::to_string(kPasses)); };

  Scoreboard Board;
  Board.Compare("100,000 passes", BestTime([&] { Shell(kPasses); }), "bash", BestTime(Bash), AtMost(5));
  Board.Compare("memory, 100,000 passes", Shell(kPasses), "1,000 passes", Shell(kPasses / 100), AtMost(1.1));
  return Board.ExitCode();
}
