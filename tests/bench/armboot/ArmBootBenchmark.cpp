// The Arm machine's power-on: from QEMU's start to the Shell's prompt, against the part of it that U-Boot takes
// before it hands over to Brimwick's loader, both read off the serial console of one boot.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/host/BuildDirectory.h"
#include "tests/support/Benchmark.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDirectory.h"

namespace {

using Stopwatch = std::chrono::steady_clock;

// For each figure the least of these boots counts, since a busy host can only make a boot slower.
constexpr int kBoots = 5;
// The loop in PowerOn looks at this limit only between polls of at most a second, so a silent
// machine is given up after about 61 seconds.
constexpr auto kPatience = std::chrono::seconds(60);
constexpr Figure kBudget = {3000, "ms"};
constexpr std::string_view kHandOver = "Booting /efi\\boot\\bootaa64.efi", kPrompt = "Shell>";

// Both are milliseconds from the same moment, just before the spawn, so Prompt includes HandOver.
struct Boot {
  double HandOver, Prompt;
};

double Milliseconds(Stopwatch::duration Span) { return std::chrono::duration<double, std::milli>(Span).count(); }

// One power-on, until the prompt shows; the machine is then turned off.
Boot PowerOn(const std::string& Tool, const std::string& Disk) {
  int Pipe[2];
  if (pipe(Pipe) != 0)
    throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t Files;
  posix_spawn_file_actions_init(&Files);
  posix_spawn_file_actions_addopen(&Files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Both output streams go into the one pipe, so that complaints of the tool also end up in
  // Console and in the exception's text.
  posix_spawn_file_actions_adddup2(&Files, Pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&Files, Pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&Files, Pipe[0]);
  const char* const Words[] = {Tool.c_str(), "start", Disk.c_str(), nullptr};
  const auto Start = Stopwatch::now();
  pid_t Machine = 0;
  const int Spawned = posix_spawn(&Machine, Tool.c_str(), &Files, nullptr, const_cast<char**>(Words), environ);
  posix_spawn_file_actions_destroy(&Files);
  // The parent gives up its own write end. While it held one, read could never report the end of
  // the output, and a machine that died early would be waited for until kPatience ran out.
  close(Pipe[1]);
  if (Spawned != 0)
    throw std::runtime_error(Tool + " did not start");

  std::string Console;
  std::optional<Stopwatch::duration> HandOver, Prompt;
  for (pollfd Output{Pipe[0], POLLIN, 0}; !Prompt && Stopwatch::now() - Start < kPatience;) {
    char Bytes[4096];
    if (poll(&Output, 1, 1000) <= 0)
      continue;
    const ssize_t Taken = read(Pipe[0], Bytes, sizeof Bytes);
    if (Taken <= 0)
      break;
    // Only the end can complete a marker, so the search starts just before what arrived.
    const size_t From = Console.size() > kHandOver.size() ? Console.size() - kHandOver.size() : 0;
    Console.append(Bytes, static_cast<size_t>(Taken));
    if (!HandOver && Console.find(kHandOver, From) != std::string::npos)
      HandOver = Stopwatch::now() - Start;
    // The prompt counts only after the hand-over, yet one read may bring both, so this is tested
    // in the same pass.
    if (HandOver && Console.find(kPrompt, From) != std::string::npos)
      Prompt = Stopwatch::now() - Start;
  }
  // This is reached after a time-out or an early end too, so a failed boot is also killed and
  // reaped before the exception leaves.
  kill(Machine, SIGKILL);
  waitpid(Machine, nullptr, 0);
  close(Pipe[0]);
  if (!Prompt)
    throw std::runtime_error("the Arm machine never showed the Shell's prompt:\n" + Console);
  return {Milliseconds(*HandOver), Milliseconds(*Prompt)};
}

}  // namespace

int main() {
  const std::string Builds = BuildDirectory::OfProgram().Path() + "/..";
  const std::string Tool = Builds + "/../tools/arm-machine";
  const ScratchDirectory Place;
  const std::string Disk = Place / "disk.img";
  if (PeerProcess Install({Tool, "install", Disk, "Shell", "-delay", "0"}); Install.Wait() != 0)
    throw std::runtime_error(Tool + ": " + Install.Output());

  // PowerOn throws soon after 60,000 ms, so the first boot always replaces these values.
  Boot Best{1e9, 1e9};
  for (int Run = 0; Run < kBoots; ++Run) {
    const Boot This = PowerOn(Tool, Disk);
    // The two minimums are taken apart and may come from different boots.
    Best = {std::min(Best.HandOver, This.HandOver), std::min(Best.Prompt, This.Prompt)};
  }
  Scoreboard Board;
  Board.Compare("QEMU's start to the Shell's prompt", {Best.Prompt, "ms"}, "to U-Boot's hand-over",
                {Best.HandOver, "ms"}, AtMost(2));
  Board.Compare("QEMU's start to the Shell's prompt", {Best.Prompt, "ms"}, "the budget", kBudget, AtMost(1));
  return Board.ExitCode();
}
