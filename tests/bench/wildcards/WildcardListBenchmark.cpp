// The cost of a wildcard list as a command makes it: found, opened, rid of duplicates and freed; and of one found at
// the bottom of a deep tree, which a walk such as ls -r makes at every level.
#include <stdexcept>

#include "lib/base/File.h"
#include "lib/base/List.h"
#include "tests/support/Benchmark.h"
#include "tests/support/TestMachine.h"
#include "uefi/protocol/Shell.h"

namespace {

// On a volume of the files already written.
EFI_SHELL_PROTOCOL& StartShell(TestMachine& Firmware) {
  Firmware.StartServices();
  Firmware.AttachVolume();
  Firmware.Start("Shell", u"-nostartup -nomap");
  return *Firmware.Find<EFI_SHELL_PROTOCOL>();
}

Figure TimeOfList(int Count) {
  constexpr int kRuns = 15;
  TestMachine Firmware;
  for (int Number = 0; Number < Count; ++Number)
    Firmware.VolumeDirectory().Write("files/" + std::to_string(Number) + ".txt", "");
  EFI_SHELL_PROTOCOL& Shell = StartShell(Firmware);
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

// The file at the bottom of a chain of Levels directories.
Figure TimeOfDeepList(int Levels) {
  constexpr int kRuns = 15;
  TestMachine Firmware;
  std::string Chain = "d";
  std::u16string Pattern = u"fs0:\\d";
  for (int Level = 0; Level < Levels; ++Level) {
    Chain += "/x";
    Pattern += u"\\x";
  }
  Firmware.VolumeDirectory().Write(Chain + "/f", "");
  Pattern += u"\\*";
  EFI_SHELL_PROTOCOL& Shell = StartShell(Firmware);
  return BestTime(
      [&] {
        EFI_SHELL_FILE_INFO* List = nullptr;
        if (EFI_ERROR(Shell.FindFiles(Pattern.c_str(), &List)))
          throw std::runtime_error("the bottom of the tree was not found");
        Shell.FreeFileList(&List);
      },
      kRuns);
}

}  // namespace

int main() {
  Scoreboard Board;
  Board.Compare("wildcard list of 10,000 files", TimeOfList(10'000), "one of 1,000", TimeOfList(1'000), AtMost(15));
  Board.Compare("wildcard list 120 levels deep", TimeOfDeepList(120), "30 levels deep", TimeOfDeepList(30), AtMost(6));
  return Board.ExitCode();
}
