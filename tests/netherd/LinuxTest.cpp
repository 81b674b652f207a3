// Netherd against Linux and dnsmasq, over a tap device.
#include "platform/host/devices/TapAdapter.h"
#include "tests/netherd/NetherdTest.h"
#include "tests/support/NetworkNamespace.h"
#include "tests/support/PeerProcess.h"

namespace {

struct NetherdOnTap : MachineTest {
  explicit NetherdOnTap(unsigned Mtu = 1500) : MachineTest({.RealTime = true}), Namespace(Mtu) {}

  void SetUp() override {
    REQUIRE_NAMESPACE(Namespace);
    Nic = Attach<TapAdapter>(Namespace.kTapName, 0).Handle();
    StartNetherd(*this);
  }

  // ping checks the data of each reply.
  // Unfragmented, ping gives up at any size that does not fit the link.
  void ExpectPingsAnswered(const std::string& Address, const std::string& Size, bool MayFragment = true) {
    std::vector<std::string> Command{"ping", "-n", "-c", "3", "-i", "0.2", "-w", "30", "-p", "0123456789abcd"};
    if (!MayFragment)
      Command.insert(Command.end(), {"-M", "do"});
    Command.insert(Command.end(), {"-s", Size, Address});
    PeerProcess Ping(Command);
    while (!Ping.HasEnded())
      RunFor(20ms);
    EXPECT_EQ(Ping.Wait(), 0) << Ping.Output();
    EXPECT_FALSE(Ping.Output().contains("wrong") || Ping.Output().contains("BAD")) << Ping.Output();
  }

  const NetworkNamespace Namespace;
  EFI_HANDLE Nic = nullptr;
};

TEST_F(NetherdOnTap, LinuxPingsIt) {
  ASSERT_SUCCESS(SetConfigItem(Nic, kAddressItem, {Ip4(192, 168, 77, 2), kStationMask}));
  ExpectPingsAnswered("192.168.77.2", "56");
  ExpectPingsAnswered("192.168.77.2", "32768");
}

struct NetherdOnJumboTap : NetherdOnTap {
  NetherdOnJumboTap() : NetherdOnTap(9000) {}
};

TEST_F(NetherdOnJumboTap, CarriesWholeWhatTheDeviceCarries) {
  ASSERT_SUCCESS(SetConfigItem(Nic, kAddressItem, {Ip4(192, 168, 77, 2), kStationMask}));
  Consumer User(Nic);
  User.Configure(kUsual);
  EXPECT_EQ(User.Mode().MaxPacketSize, 9000 - 20);
  ExpectPingsAnswered("192.168.77.2", "8972", false);
  ExpectPingsAnswered("192.168.77.2", "32768");
}

TEST_F(NetherdOnTap, DnsmasqHandsOutAddressRouterAndServers) {
  PeerProcess Server({"dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--port=0", "--leasefile-ro", "--no-ping",
                      "--dhcp-range=192.168.77.60,192.168.77.60", "--dhcp-option=option:router,192.168.77.254",
                      "--dhcp-option=option:dns-server,192.0.2.53,192.0.2.54"});
  ASSERT_TRUE(Server.WaitForOutput("IP range")) << Server.Output();
  Consumer User(Nic);
  User.Configure(kUsual);
  for (int Tries = 0; Tries < 1500 && !User.Mode().IsConfigured; ++Tries)
    RunFor(20ms);

  const EFI_IP4_MODE_DATA Mode = User.Mode();
  EXPECT_EQ(AddressesIn(Mode.RouteTable, Mode.RouteCount * sizeof(EFI_IP4_ROUTE_TABLE)),
            (Numbers{Ip4(192, 168, 77, 0), kStationMask, 0, 0, 0, Ip4(192, 168, 77, 254)}));
  auto* const Config2 = Find<EFI_IP4_CONFIG2_PROTOCOL>();
  EFI_IPv4_ADDRESS Servers[4];
  UINTN Size = sizeof(Servers);
  ASSERT_SUCCESS(Config2->GetData(Config2, kDnsItem, &Size, Servers)) << Server.Output();
  EXPECT_EQ(AddressesIn(Servers, Size), (Numbers{Ip4(192, 0, 2, 53), Ip4(192, 0, 2, 54)}));
  ExpectPingsAnswered("192.168.77.60", "56");
}

}  // namespace
