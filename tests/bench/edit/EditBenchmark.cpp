// The cost of a typed character in edit: in a file of 100,000 lines against one in a file of a single screen.
#include <stdexcept>

#include "tests/support/Benchmark.h"
#include "tests/support/TestMachine.h"

namespace {

constexpr int kRuns = 20;
constexpr int kKeysPerLine = 40;  // Fewer than fit on a row, so that the text does not scroll sideways.
constexpr int kLinesPerRun = 25;

Figure TimeOfTyping(int Lines) {
  TestMachine Machine;
  Machine.StartServices();
  std::string Content;
  for (int Number = 1; Number <= Lines; ++Number)
    Content += "This is line " + std::to_string(Number) + " of the file.\r\n";
  Machine.VolumeDirectory().Write("file.txt", Content);
  Machine.AttachVolume();
  Machine.Start("Shell", u"-nostartup -noversion -nomap -exit edit fs0:\\file.txt");
  // The cursor goes to the middle of the file, so that lines lie both above and below it.
  Machine.Type(Key::Ctrl('g') + std::to_string(Lines / 2) + "\n");

  std::string Keys;
  for (int Line = 0; Line < kLinesPerRun; ++Line)
    Keys += std::string(kKeysPerLine, 'x') + Key::Home;
  const Figure Time = BestTime([&] { Machine.Type(Keys); }, kRuns);
  if (!Machine.IsRunning() || !Machine.Term().Rows().contains(std::string(kKeysPerLine, 'x')))
    throw std::runtime_error("the editor did not take the keys:\n" + Machine.Term().Rows());
  Machine.Type(Key::Ctrl('q') + "n");
  return {Time.Value / (kLinesPerRun * (kKeysPerLine + 1)), Time.Unit};
}

}  // namespace

int main() {
  Scoreboard Board;
  Board.Compare("a key in 100,000 lines", TimeOfTyping(100'000), "in one screen", TimeOfTyping(23), AtMost(2));
  return Board.ExitCode();
}
