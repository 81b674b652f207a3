// Sequential reads of 64 KiB, one at a time, from tgtd: by the initiator on the host machine over a tap device, beside
// iscsi-perf on the same target in the same run.
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "platform/host/BuildDirectory.h"
#include "platform/host/devices/TapAdapter.h"
#include "tests/support/Benchmark.h"
#include "tests/support/IscsiPort.h"
#include "tests/support/TestMachine.h"

namespace {

constexpr const char* kSubject = "sequential 64 KiB reads";
constexpr const char* kJumboSubject = "the same, in jumbo frames of 9000";
constexpr UINT64 kDiskSize = 64 << 20;
constexpr UINTN kReadSize = 64 << 10;
constexpr double kMebibyte = 1 << 20;

// iscsi-perf ends with "iops average 6859 (428 MB/s)", counting its 128 blocks of 512 bytes as a request.
Figure IscsiPerfRate(const IscsiTarget& Target) {
  PeerProcess Reader({"iscsi-perf", "-m", "1", "-b", "128", "-t", "3", Target.Url()});
  const int Status = Reader.Wait();
  const std::string Said = Reader.Output();
  const std::string Label = "iops average ";
  const size_t At = Said.rfind(Label);
  if (Status != 0 || At == std::string::npos)
    throw std::runtime_error("iscsi-perf failed: " + Said);
  return {std::stod(Said.substr(At + Label.size())) * kReadSize / kMebibyte, "MiB/s"};
}

// The whole disk, in order, by a caller of the block I/O protocol as a loader or a file system would call it.
Figure OurRate(EFI_BLOCK_IO_PROTOCOL& Disk) {
  const UINTN Align = std::max<UINTN>(Disk.Media->IoAlign, 1);
  const std::unique_ptr<void, decltype(&std::free)> Buffer(std::aligned_alloc(std::max<UINTN>(Align, 8), kReadSize),
                                                           &std::free);
  const UINT64 BlocksPerRead = kReadSize / Disk.Media->BlockSize;
  const Figure Time = BestTime([&] {
    for (EFI_LBA Lba = 0; Lba + BlocksPerRead <= Disk.Media->LastBlock + 1; Lba += BlocksPerRead)
      if (EFI_ERROR(Disk.ReadBlocks(&Disk, Disk.Media->MediaId, Lba, kReadSize, Buffer.get())))
        throw std::runtime_error("a read failed at block " + std::to_string(Lba));
  });
  return {kDiskSize / kMebibyte / (Time.Value / 1000), "MiB/s"};
}

void ReadSequentially(Scoreboard& Board, const char* Subject, unsigned Mtu) {
  if (BuildDirectory::OfProgram().Image("Diskreach").empty())
    return Board.Skip(Subject, "the initiator is not built");
  const NetworkNamespace Namespace(Mtu);
  if (!Namespace.Problem().empty())
    return Board.Skip(Subject, Namespace.Problem());
  const IscsiTarget Target({.DiskSize = kDiskSize});
  if (!Target.Problem().empty())
    return Board.Skip(Subject, Target.Problem());
  const Figure Theirs = IscsiPerfRate(Target);

  TestMachine Firmware({.RealTime = true});
  Firmware.Attach<TapAdapter>(Namespace.kTapName, 0);
  IscsiPortSetup().Store();
  Firmware.StartEverything();
  EFI_BLOCK_IO_PROTOCOL* const Disk = FindIscsiDisk();
  if (!Disk)
    throw std::runtime_error("the initiator did not log in, beside iscsi-perf at " + std::to_string(Theirs.Value) +
                             " MiB/s: " + Target.Log() + Firmware.DebugOutput());
  if (Disk->Media->BlockSize == 0 || kReadSize % Disk->Media->BlockSize != 0)
    throw std::runtime_error("the disk's blocks do not divide 64 KiB");

  Board.Compare(Subject, OurRate(*Disk), "iscsi-perf -m 1 -b 128", Theirs, AtLeast(1.0 / 3));
}

}  // namespace

int main() {
  Scoreboard Board;
  ReadSequentially(Board, kSubject, 1500);
  ReadSequentially(Board, kJumboSubject, 9000);
  return Board.ExitCode();
}
