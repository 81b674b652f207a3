// Netherd under a flood of pings beside Linux under the same, and its memory under a flood of lone fragments.
#include <stdexcept>

#include "platform/host/devices/TapAdapter.h"
#include "tests/support/Benchmark.h"
#include "tests/support/NetworkNamespace.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ip4/Ip4Peer.h"

namespace {

// An address is appended to this, hence the space at the end. It must stay above kFloodOverVeth,
// whose initializer reads it.
const std::string kFlood = "ping -n -q -f -c 20000 ";

// The second namespace lasts for as long as the process that sleeps in it.
const std::string kFloodOverVeth =
    "set -e; unshare -n sleep 600 & peer=$!; trap 'kill $peer' EXIT;"
    "while [ $(readlink /proc/$peer/ns/net) = $(readlink /proc/$$/ns/net) ]; do :; done;"
    "ip link add near type veth peer name far netns $peer; ip address add 192.168.78.1/24 dev near; ip link set near up;"
    "nsenter -t $peer -n sh -c 'ip address add 192.168.78.2/24 dev far; ip link set far up';" +
    kFlood + "192.168.78.2";

// stod stops at the first character that is not part of a number, so "20000 received" after the
// label gives 20000.
double NumberAfter(const std::string& Report, const std::string& Label) {
  const size_t At = Report.find(Label);
  if (At == std::string::npos)
    throw std::runtime_error("ping failed: " + Report);
  return std::stod(Report.substr(At + Label.size()));
}

// The report ends with "rtt min/avg/max/mdev = 0.002/0.003/0.045/0.001 ms".
Figure MeanRoundTrip(const std::string& Report) {
  // The labels "min/avg" hold slashes too, so the search starts at " = ". In the example, 0.003
  // follows the first slash there and becomes 3 us. Without " = " the text is empty and
  // NumberAfter throws.
  return {1000 * NumberAfter(Report.substr(std::min(Report.find(" = "), Report.size())), "/"), "us"};
}

void FloodWithPings(Scoreboard& Board) {
  const NetworkNamespace Namespace;
  if (!Namespace.Problem().empty())
    return Board.Skip("flood ping", Namespace.Problem());
  // The yardstick ends before the firmware starts, so the two floods do not compete for the
  // processor.
  PeerProcess Yardstick({"sh", "-c", kFloodOverVeth});
  if (Yardstick.Wait() != 0)
    return Board.Skip("flood ping", Yardstick.Output());

  TestMachine Firmware({.RealTime = true});
  const EFI_HANDLE Nic = Firmware.Attach<TapAdapter>(Namespace.kTapName, 0).Handle();
  StartNetherd(Firmware);
  SetConfigItem(Nic, Ip4Config2DataTypeManualAddress, {Ip4(192, 168, 77, 2), kStationMask});
  PeerProcess Ping({"sh", "-c", kFlood + "192.168.77.2"});
  // Ping is a process of its own while the firmware runs inside this one, so the firmware is moved
  // on in slices until ping has ended.
  while (!Ping.HasEnded())
    Firmware.RunFor(100ms);

  Board.Compare("flood ping, replies", {NumberAfter(Ping.Output(), "transmitted, "), "packets"}, "requests",
                {NumberAfter(Ping.Output(), "statistics ---\n"), "packets"}, AtLeast(1));
  Board.Compare("flood ping, round trip", MeanRoundTrip(Ping.Output()), "Linux over veth",
                MeanRoundTrip(Yardstick.Output()), AtMost(10));
}

double PoolMebibytes(TestMachine& Firmware) {
  double Bytes = 0;
  for (const auto& [Address, Block] : Firmware.Host().Memory.Pool())
    Bytes += Block.Size;
  return Bytes / (1 << 20);
}

void FloodWithFragments(Scoreboard& Board, const char* Subject, size_t Size) {
  TestMachine Firmware;
  Wire& Cable = Firmware.Attach<Wire>();
  StartNetherd(Firmware);
  SetConfigItem(Cable.Handle(), Ip4Config2DataTypeManualAddress, {kStation, kStationMask});

  // Taken after the address is set, so that only what the fragments add is counted.
  const double Before = PoolMebibytes(Firmware);
  TestDatagram First{.Fragment = TestDatagram::kMore, .Payload = Pattern(Size)};
  for (UINT32 Serial = 0; Serial < 100'000; ++Serial) {
    First.Source = Ip4(10, 0, 0, 10) + (Serial >> 16);
    First.Id = Serial;
    Cable.Inject(First.ToFrame());
  }
  Board.Compare(Subject, {PoolMebibytes(Firmware) - Before, "MiB"}, "allowed", {16, "MiB"}, AtMost(1));
}

}  // namespace

int main() {
  Scoreboard Board;
  FloodWithPings(Board);
  // 1,480 bytes fill a 1,500-byte packet after its 20-byte header, and 100,000 of them carry about
  // 141 MiB, far over the 16 allowed.
  FloodWithFragments(Board, "100,000 lone full fragments", 1480);
  // Here the payloads come to less than 1 MiB, so what counts is the bookkeeping kept for each
  // fragment.
  FloodWithFragments(Board, "100,000 lone tiny fragments", 8);
  return Board.ExitCode();
}
