// ifconfig and ping over U-Boot's simple network protocol, on QEMU's user network. Restricted, that network leases
// an address on 10.0.2.0/24 but names neither a router nor DNS servers; its gateway answers on the link all the same.
#include <regex>

#include "tests/arm/ArmTest.h"

namespace {

TEST_F(ArmTest, TakesALeaseThatOutlastsARestartAndPingsTheGateway) {
  const std::string Said = Script("ifconfig -s eth0 dhcp\nstall 5000000\nifconfig -l\nping -n 2 10.0.2.2\n");
  EXPECT_TRUE(Said.contains("policy       : dhcp\n")) << Said;
  EXPECT_TRUE(Said.contains("ipv4 address : 10.0.2.15\n\nsubnet mask  : 255.255.255.0\n")) << Said;
  EXPECT_TRUE(std::regex_search(Said, std::regex("\n2 packets transmitted, 2 received, 0% packet loss"))) << Said;

  const std::string Again = Script("stall 5000000\nifconfig -l eth0\n");
  EXPECT_TRUE(Again.contains("policy       : dhcp\n")) << Again;
  EXPECT_TRUE(Again.contains("ipv4 address : 10.0.2.15\n")) << Again;
}

}  // namespace
