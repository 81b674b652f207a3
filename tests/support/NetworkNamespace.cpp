// Making and leaving a test's network namespace.
#include "tests/support/NetworkNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/support/PeerProcess.h"

namespace {

// Without root, the process becomes root of a user namespace of its own. There is no way back from that, so it
// then stays off the machine's network until it ends.
bool EnterNewNamespace() {
  if (unshare(CLONE_NEWNET) == 0)
    return true;
  const uid_t User = geteuid();
  const gid_t Group = getegid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
    return false;
  std::ofstream("/proc/self/setgroups") << "deny";
  std::ofstream("/proc/self/uid_map") << "0 " << User << " 1";
  std::ofstream("/proc/self/gid_map") << "0 " << Group << " 1";
  return true;
}

}  // namespace

NetworkNamespace::NetworkNamespace(unsigned Mtu) : mFormer(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
  if (!EnterNewNamespace()) {
    mProblem = std::string("cannot make a network namespace: ") + std::strerror(errno);
    return;
  }
  // Where the kernel has IPv6, its chatter would mix with the frames under test.
  std::ofstream("/proc/sys/net/ipv6/conf/default/disable_ipv6") << 1;

  const std::vector<std::string> Commands[] = {
      {"ip", "link", "set", "lo", "up"},
      {"ip", "tuntap", "add", "dev", kTapName, "mode", "tap"},
      {"ip", "address", "add", std::string(kLinuxAddress) + "/24", "broadcast", "+", "dev", kTapName},
      {"ip", "link", "set", kTapName, "mtu", std::to_string(Mtu), "up"},
  };
  for (const auto& Command : Commands) {
    if (PeerProcess Ip(Command); Ip.Wait() != 0) {
      mProblem = "cannot set up a tap device: " + Ip.Output();
      return;
    }
  }
}

NetworkNamespace::~NetworkNamespace() { setns(mFormer.Get(), CLONE_NEWNET); }

bool NetworkNamespace::IsRequired() {
  const char* Value = std::getenv("CI");
  return Value && std::strcmp(Value, "true") == 0;
}
