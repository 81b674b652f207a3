// ping and ifconfig against Linux, over a tap device in a namespace of the test's own.
#include <regex>

#include "platform/host/devices/TapAdapter.h"
#include "tests/support/NetworkNamespace.h"
#include "tests/support/ip4/Ip4Peer.h"
#include "tests/support/shell/CommandTest.h"

namespace {

// Runs ifconfig and ping in the Shell against the Linux network stack behind a tap device. SetUp
// attaches the tap first and connects the controller last, once the services and the driver run.
struct NetworkCommandsOnTap : CommandTest {
  NetworkCommandsOnTap() : CommandTest({.RealTime = true}) {}

  void SetUp() override {
    REQUIRE_NAMESPACE(Namespace);
    const EFI_HANDLE Nic = Attach<TapAdapter>(Namespace.kTapName, 0).Handle();
    StartServices();
    StartDriver("Netherd");
    ASSERT_SUCCESS(gBS->ConnectController(Nic, nullptr, nullptr, TRUE));
  }

  const NetworkNamespace Namespace;
};

TEST_F(NetworkCommandsOnTap, PingReachesLinux) {
  Expect({{"ifconfig -s eth0 static 192.168.77.2 255.255.255.0 192.168.77.1", ""}});
  for (const char* Size : {"16", "1500", "32768"}) {
    const std::string Said = Shell(std::string("ping -n 3 -l ") + Size + " " + NetworkNamespace::kLinuxAddress);
    EXPECT_TRUE(std::regex_search(Said, std::regex("\n3 packets transmitted, 3 received, 0% packet loss")))
        << Size << ": " << Said;
    // One heading, three reply lines, a blank line with the summary and a blank line with the
    // round trips make 8, so a stray timeout line would fail.
    EXPECT_EQ(std::ranges::count(Said, '\n'), 3 + 1 + 2 + 2) << Said;
  }
}

}  // namespace
