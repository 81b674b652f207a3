// What a typed digit costs in hexedit: in a file of 16 MiB beside one that fits on a screen.
#include <stdexcept>

#include "tests/support/Benchmark.h"
#include "tests/support/TestMachine.h"

namespace {

constexpr int kDigits = 20'000;
constexpr size_t kScreenful = 23 * 16;
constexpr size_t kLarge = 16 * 1024 * 1024;

// Each pass types both digits of a byte in the middle of the file, and goes back to it.
Figure TimeOfDigits(size_t FileSize) {
  TestMachine Machine;
  std::string Bytes(FileSize, '\0');
  for (size_t Index = 0; Index < FileSize; ++Index)
    Bytes[Index] = static_cast<char>(Index * 7);
  Machine.VolumeDirectory().Write("data.bin", Bytes);
  Machine.StartServices();
  Machine.AttachVolume();
  Machine.Start("Shell", u"-nostartup -noversion -nomap");
  char Middle[32];
  std::snprintf(Middle, sizeof Middle, "%zx", FileSize / 2);
  Machine.Type("fs0:\nhexedit data.bin\n" + Key::Ctrl('g') + Middle + "\n");

  std::string Keys;
  for (int Digit = 0; Digit < kDigits; Digit += 2)
    Keys += "5A" + Key::Left;
  const Figure Time = BestTime([&] { Machine.Type(Keys); });
  if (!Machine.Term().Find("5A") || !Machine.Term().Find("Modified"))
    throw std::runtime_error("the digits are not on this screen:\n" + Machine.Term().Rows());
  Machine.Type(Key::Ctrl('q') + "n" + "exit\n");
  return Time;
}

}  // namespace

int main() {
  Scoreboard Board;
  Board.Compare("hexedit, 20,000 digits in 16 MiB", TimeOfDigits(kLarge), "in one screen", TimeOfDigits(kScreenful),
                AtMost(2));
  return Board.ExitCode();
}
