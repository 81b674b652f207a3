// Starting dnsmasq as a DHCP server alone: no DNS, no lease file, no probe before an address is offered.
#include "tests/support/DhcpServer.h"

DhcpServer::DhcpServer(const std::string& RootPath)
    : mDaemon({"dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--port=0", "--leasefile-ro", "--no-ping",
               "--log-dhcp", std::string("--dhcp-range=") + kLeasedAddress + "," + kLeasedAddress + ",1h",
               "--dhcp-option=option:root-path," + RootPath}) {
  if (!mDaemon.WaitForOutput("IP range"))
    mProblem = "dnsmasq did not start: " + mDaemon.Output();
}
