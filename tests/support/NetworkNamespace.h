// A private Linux network with a tap device, in which a test meets its peers and from which no frame escapes.
#pragma once

#include <string>

#include "platform/host/Descriptor.h"

// While it lasts, the calling thread and every process that it starts are inside.
class NetworkNamespace {
 public:
  static constexpr const char* kTapName = "tap0";
  // Linux has this address on the tap device, with a 24-bit prefix.
  static constexpr const char* kLinuxAddress = "192.168.77.1";

  // The tap device carries frames of Mtu bytes; more than Ethernet's 1500 are jumbo frames.
  explicit NetworkNamespace(unsigned Mtu = 1500);
  NetworkNamespace(const NetworkNamespace&) = delete;
  NetworkNamespace& operator=(const NetworkNamespace&) = delete;
  ~NetworkNamespace();

  // Why it could not be made; empty when it was.
  const std::string& Problem() const { return mProblem; }

  // Under CI=true a test that cannot run is a failure.
  static bool IsRequired();

 private:
  Descriptor mFormer;
  std::string mProblem;
};

// For the top of a test or its SetUp. It serves whatever tells its Problem(), such as a peer inside the namespace.
#define REQUIRE_NAMESPACE(Namespace)         \
  do {                                       \
    if (!(Namespace).Problem().empty()) {    \
      if (NetworkNamespace::IsRequired())    \
        FAIL() << (Namespace).Problem();     \
      GTEST_SKIP() << (Namespace).Problem(); \
    }                                        \
  } while (false)
