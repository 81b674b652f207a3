// eficompress of a large program against gzip, and the encoder's own memory against the size of its input.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/host/BuildDirectory.h"
#include "shell/commands/debug1/compress/Compress.h"
#include "tests/support/Benchmark.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/TestMachine.h"

namespace {

constexpr size_t kProgramSize = 8 << 20;
constexpr size_t kSmallSize = 1 << 20;
constexpr int kRuns = 3;
constexpr double kBytesPerKib = 1024;

// The toolchain's largest library: machine code and its tables, as in any large program.
constexpr const char* kProgramDirectory = "/usr/lib/llvm-19/lib";

// Gives exactly kProgramSize bytes or an empty string, which main takes as the reason to skip the
// benchmark.
std::string FirstBytesOfLargestProgram() {
  std::filesystem::path Largest;
  std::uintmax_t LargestSize = 0;
  std::error_code Error;
  // With an error code passed in, a missing directory gives an empty range instead of an
  // exception, and LargestSize stays 0.
  for (const auto& Entry : std::filesystem::directory_iterator(kProgramDirectory, Error)) {
    if (Entry.is_regular_file() && Entry.file_size() > LargestSize && Entry.path().string().contains(".so")) {
      Largest = Entry.path();
      LargestSize = Entry.file_size();
    }
  }
  if (LargestSize < kProgramSize)
    return {};
  std::ifstream File(Largest, std::ios::binary);
  std::string Bytes(kProgramSize, '\0');
  File.read(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  // A read that comes up short sets the stream's fail state, so a partial program is never
  // returned.
  return File ? Bytes : std::string();
}

void Run(const std::vector<std::string>& Words) {
  if (PeerProcess Program(Words); Program.Wait() != 0)
    throw std::runtime_error(Words[0] + ": " + Program.Output());
}

// The pool that the encoder takes at most, counted by standing in front of the boot services.
struct PoolGauge {
  // Boot services are plain function pointers, so the replacements cannot capture a gauge. Their
  // state is therefore static, and only one gauge may exist at a time.
  static inline decltype(EFI_BOOT_SERVICES::AllocatePool) Allocate;
  static inline decltype(EFI_BOOT_SERVICES::FreePool) Free;
  static inline std::map<void*, UINTN> Blocks;
  static inline UINTN InUse = 0, Peak = 0;

  PoolGauge() {
    Allocate = std::exchange(gBS->AllocatePool, [](EFI_MEMORY_TYPE Type, UINTN Size, void** Block) {
      const EFI_STATUS Status = Allocate(Type, Size, Block);
      if (!EFI_ERROR(Status)) {
        Blocks[*Block] = Size;
        // The sum is raised inside the comparison, so that the peak sees the new block: with 10
        // KiB held and 5 KiB taken, 15 KiB is compared.
        Peak = std::max(Peak, InUse += Size);
      }
      return Status;
    });
    Free = std::exchange(gBS->FreePool, [](void* Block) {
      // Blocks taken before the gauge existed are not in the map. They are freed without being
      // subtracted, which would wrap the unsigned InUse below zero.
      if (const auto Found = Blocks.find(Block); Found != Blocks.end()) {
        InUse -= Found->second;
        Blocks.erase(Found);
      }
      return Free(Block);
    });
  }
  // In main the gauge is declared after the machine and so destroyed before it, which puts the
  // machine's own services back before its teardown.
  ~PoolGauge() {
    gBS->AllocatePool = Allocate;
    gBS->FreePool = Free;
  }

  Figure PeakOf(const std::string& Source) {
    const ConstByteSpan Bytes(reinterpret_cast<const UINT8*>(Source.data()), Source.size());
    UINTN Size = 0;
    // The call without a buffer is made for the size alone, and its status is not looked at; the
    // second call's status decides.
    CompressBuffer(Bytes, nullptr, Size);
    std::vector<UINT8> Compressed(Size);
    // Forgets the peak of the sizing call and of any earlier measurement, but keeps counting
    // blocks that are still held.
    Peak = InUse;
    if (CompressBuffer(Bytes, Compressed.data(), Size) != EFI_SUCCESS)
      throw std::runtime_error("the encoder failed");
    return {static_cast<double>(Peak) / kBytesPerKib, "KiB"};
  }
};

}  // namespace

int main() {
  Scoreboard Board;
  const std::string Program = FirstBytesOfLargestProgram();
  if (Program.empty()) {
    Scoreboard::Skip("eficompress of an 8 MiB program", std::string("no library of 8 MiB in ") + kProgramDirectory);
    return Board.ExitCode();
  }

  const std::string Machine = BuildDirectory::OfProgram().Path() + "/brimwick";
  const ScratchDirectory Volume;
  Volume.Write("program", Program);
  // The script ends with the command's own result, so that a failed eficompress makes Run throw
  // instead of giving a short time.
  Volume.Write("line.nsh", "fs0:\neficompress program program.cmp\nexit %lasterror%\n");
  const std::string Input = Volume / "program";
  Board.Compare("eficompress of an 8 MiB program",
                BestTime([&] { Run({Machine, "--volume", Volume.Path(), "--", "-exit", "line.nsh"}); }, kRuns),
                "gzip -6", BestTime([&] { Run({"gzip", "-6", "-c", Input}); }, kRuns), AtMost(3));

  const TestMachine Firmware;
  PoolGauge Gauge;
  // C++ does not fix which PeakOf runs first. Either order will do, since each call resets Peak
  // before the pass that it measures.
  Board.Compare("its work areas", Gauge.PeakOf(Program), "those for 1 MiB", Gauge.PeakOf(Program.substr(0, kSmallSize)),
                AtMost(1));
  return Board.ExitCode();
}
