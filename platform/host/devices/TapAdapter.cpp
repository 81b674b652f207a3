// Frames to and from a Linux tap device.
#include "platform/host/devices/TapAdapter.h"

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// The device's MTU, which its user chose, or 0 when it cannot be read.
UINT32 MtuOf(const std::string& Name) {
  ifreq Request{};
  if (Name.size() >= IFNAMSIZ)
    return 0;
  Name.copy(Request.ifr_name, Name.size());
  const int Socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const bool Known = Socket >= 0 && ioctl(Socket, SIOCGIFMTU, &Request) == 0 && Request.ifr_mtu > 0;
  close(Socket);
  return Known ? static_cast<UINT32>(Request.ifr_mtu) : 0;
}

}  // namespace

// The adapter carries frames as large as the device's MTU allows, jumbo ones included.
TapAdapter::TapAdapter(const std::string& Name, unsigned Index) : NetworkAdapter(Index, MtuOf(Name)) {
  // Given the right, the kernel would create a missing device, which then leads nowhere.
  if (Name.size() >= IFNAMSIZ || if_nametoindex(Name.c_str()) == 0)
    throw std::runtime_error("there is no tap device named " + Name);

  ifreq Request{};
  Name.copy(Request.ifr_name, Name.size());
  Request.ifr_flags = IFF_TAP | IFF_NO_PI;
  mDescriptor = open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (mDescriptor < 0 || ioctl(mDescriptor, TUNSETIFF, &Request) != 0) {
    const std::string Reason = std::strerror(errno);
    close(mDescriptor);
    throw std::runtime_error("cannot open the tap device " + Name + ": " + Reason);
  }
}

TapAdapter::~TapAdapter() { close(mDescriptor); }

// A frame that the kernel refuses is lost, as on any wire.
void TapAdapter::Put(std::span<const UINT8> Bytes) {
  [[maybe_unused]] const ssize_t Written = write(mDescriptor, Bytes.data(), Bytes.size());
}

bool TapAdapter::Fetch(Frame& Into) {
  // One byte more than is allowed, so that an oversized frame is seen as such and not cut to fit.
  Into.resize(MaxFrameSize() + 1);
  const ssize_t Length = read(mDescriptor, Into.data(), Into.size());
  if (Length > 0) {
    Into.resize(Length);
    return true;
  }
  if (errno == EBADFD)  // The device has been deleted.
    Mode->MediaPresent = FALSE;
  return false;
}

void TapAdapter::AddCarrierDescriptors(std::vector<pollfd>& Descriptors) {
  if (Mode->MediaPresent)
    Descriptors.push_back({.fd = mDescriptor, .events = POLLIN});
}
