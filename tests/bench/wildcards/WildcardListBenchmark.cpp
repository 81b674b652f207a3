// The cost of a wildcard list as a command makes it: found, opened, rid of duplicates and freed.
#include <stdexcept>

#include "lib/base/File.h"
#include "lib/base/List.h"
#include "tests/support/Benchmark.h"
#include "tests/support/TestMachine.h"
#include "uefi/protocol/Shell.h"

namespace {

Figure TimeOfList(int Count) {
  constexpr int kRuns = 15;
  TestMachine Firmware;
  for (int Number = 0; Number < Count; ++Number)
    Firmware.VolumeDirectory().Write("files/" + std::to_string(Number) + ".txt", "");
  Firmware.StartServices();
  Firmware.AttachVolume();
  Firmware.Start("Shell", u"-nostartup -nomap");
  EFI_SHELL_PROTOCOL& Shell = *Firmware.Find<EFI_SHELL_PROTOCOL>();
  return BestTime(
      [&] {
        EFI_SHELL_FILE_INFO* List = Make<EFI_SHELL_FILE_INFO>().value().Release();
        PlatListInit(List->Link);
        Shell.OpenFileList(u"fs0:\\files\\*.txt", kOpenToRead, &List);
        Shell.RemoveDupInFileList(&List);
        int Opened = 0;
        for (const EFI_SHELL_FILE_INFO& Node : ListOf<EFI_SHELL_FILE_INFO>(List->Link))
          Opened += Node.Handle != nullptr ? 1 : 0;
        Shell.FreeFileList(&List);
        if (Opened != Count)
          throw std::runtime_error("only " + std::to_string(Opened) + " files were opened");
      },
      kRuns);
}

}  // namespace

int main() {
  Scoreboard Board;
  Board.Compare("wildcard list of 10,000 files", TimeOfList(10'000), "one of 1,000", TimeOfList(1'000), AtMost(15));
  return Board.ExitCode();
}
