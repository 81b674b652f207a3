// comp on the host machine as a whole process, against cmp on the same two files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "platform/host/BuildDirectory.h"
#include "tests/support/Benchmark.h"
#include "tests/support/ScratchDirectory.h"

namespace {

constexpr int kRuns = 5;
constexpr size_t kFileSize = 64 << 20;

// Runs a program without input or output; it must end with a code of 0.
void Run(std::vector<const char*> Words) {
  Words.push_back(nullptr);
  posix_spawn_file_actions_t Files;
  posix_spawn_file_actions_init(&Files);
  posix_spawn_file_actions_addopen(&Files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t Child = 0;
  int Status = posix_spawnp(&Child, Words[0], &Files, nullptr, const_cast<char**>(Words.data()), environ);
  posix_spawn_file_actions_destroy(&Files);
  if (Status != 0 || waitpid(Child, &Status, 0) != Child || Status != 0)
    throw std::runtime_error(std::string(Words[0]) + " failed");
}

// Bytes that are not all alike, so that neither side can take a short cut.
std::string Contents() {
  std::string Bytes(kFileSize, '\0');
  UINT32 State = 1;
  for (char& Byte : Bytes) {
    State = State * 1'103'515'245 + 12'345;
    Byte = static_cast<char>(State >> 24);
  }
  return Bytes;
}

}  // namespace

int main() {
  const std::string Machine = BuildDirectory::OfProgram().Path() + "/brimwick";
  const ScratchDirectory Volume;
  const std::string Bytes = Contents();
  Volume.Write("a", Bytes);
  Volume.Write("b", Bytes);
  // The script fails unless comp found the files equal.
  Volume.Write("comp.nsh", "fs0:\ncomp a b > result.txt\nif %lasterror% == 0 then\n  exit 0\nendif\nexit 1\n");
  const std::string A = Volume / "a", B = Volume / "b";

  Scoreboard Board;
  Board.Compare(
      "comp of two equal 64 MiB files",
      BestTime([&] { Run({Machine.c_str(), "--volume", Volume.Path().c_str(), "--", "-exit", "comp.nsh"}); }, kRuns),
      "cmp", BestTime([&] { Run({"cmp", A.c_str(), B.c_str()}); }, kRuns), AtMost(10));
  return Board.ExitCode();
}
