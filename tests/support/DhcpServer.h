// dnsmasq in the test's network namespace, leasing one address on the tap device and naming a root path in the
// lease (DHCP option 17).
#pragma once

#include <string>

#include "tests/support/PeerProcess.h"

class DhcpServer {
 public:
  static constexpr const char* kLeasedAddress = "192.168.77.60";

  explicit DhcpServer(const std::string& RootPath);

  // Why it does not serve; empty when it does.
  const std::string& Problem() const { return mProblem; }
  std::string Log() const { return mDaemon.Output(); }

 private:
  PeerProcess mDaemon;
  std::string mProblem;
};
