// TCP against Linux's own, over a tap device, with socat as the listener.
#include "platform/host/devices/TapAdapter.h"
#include "tests/support/NetworkNamespace.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/tcp/TcpPeer.h"

namespace {

constexpr UINT32 kLinux = Ip4(192, 168, 77, 1);
constexpr UINT32 kOurs = Ip4(192, 168, 77, 2);
constexpr UINT16 kEchoPort = 7007;

struct TcpOnTap : MachineTest {
  TcpOnTap() : MachineTest({.RealTime = true}) {}

  void SetUp() override {
    REQUIRE_NAMESPACE(Namespace);
    Nic = Attach<TapAdapter>(Namespace.kTapName, 0).Handle();
    StartTransport(*this);
  }

  const NetworkNamespace Namespace;
  EFI_HANDLE Nic = nullptr;
};

TEST_F(TcpOnTap, LinuxEchoesAMegabyte) {
  ASSERT_SUCCESS(SetConfigItem(Nic, Ip4Config2DataTypeManualAddress, {kOurs, kStationMask}));
  PeerProcess Echo({"socat", "-d", "-d", "TCP-LISTEN:" + std::to_string(kEchoPort) + ",reuseaddr", "EXEC:cat"});
  ASSERT_TRUE(Echo.WaitForOutput("listening")) << Echo.Output();
  TcpUser User(*this, Nic);
  ASSERT_SUCCESS(User.Configure({.Station = kOurs, .Remote = kLinux, .RemotePort = kEchoPort}));
  ASSERT_SUCCESS(User.Connect()) << Echo.Output();

  const Octets Data = Pattern(1 << 20);
  ASSERT_SUCCESS(User.Send(Data, 65536));
  EFI_STATUS Status;
  const Octets Echoed = User.Receive(Data.size(), Status);
  EXPECT_SUCCESS(Status);
  EXPECT_TRUE(Echoed == Data) << Echoed.size() << " bytes came back";
  // socat ends when its side is closed, and closes the connection in turn.
  EXPECT_SUCCESS(User.Close(false));
  EXPECT_TRUE(User.State() == Tcp4StateTimeWait || User.State() == Tcp4StateClosed);
  EXPECT_SUCCESS(User.Tcp->Configure(User.Tcp, nullptr));
}

// As an initiator does it: the connection's address is its own, and the interface has none.
TEST_F(TcpOnTap, AConnectionMayHaveAnAddressOfItsOwn) {
  PeerProcess Echo({"socat", "-d", "-d", "TCP-LISTEN:" + std::to_string(kEchoPort) + ",reuseaddr", "EXEC:cat"});
  ASSERT_TRUE(Echo.WaitForOutput("listening")) << Echo.Output();
  TcpUser User(*this, Nic);
  ASSERT_SUCCESS(User.Configure({.Station = Ip4(192, 168, 77, 50), .Remote = kLinux, .RemotePort = kEchoPort}));
  ASSERT_SUCCESS(User.Connect()) << Echo.Output();
  const Octets Data = Pattern(100'000);
  ASSERT_SUCCESS(User.Send(Data));
  EFI_STATUS Status;
  EXPECT_TRUE(User.Receive(Data.size(), Status) == Data);
  EXPECT_SUCCESS(User.Close(true));
}

}  // namespace
