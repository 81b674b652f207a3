// Frames to and from libslirp.
#include "platform/host/devices/UserNetwork.h"

#include <slirp/libslirp.h>

#include <chrono>
#include <stdexcept>

namespace {

constexpr size_t kMaxWaitingFrames = 1024;

constexpr struct {
  int Slirp;
  short Linux;
} kPollBits[] = {{SLIRP_POLL_IN, POLLIN},
                 {SLIRP_POLL_OUT, POLLOUT},
                 {SLIRP_POLL_PRI, POLLPRI},
                 {SLIRP_POLL_ERR, POLLERR},
                 {SLIRP_POLL_HUP, POLLHUP}};

int AddDescriptor(int Descriptor, int Wanted, void* Context) {
  auto& Descriptors = *static_cast<std::vector<pollfd>*>(Context);
  Descriptors.push_back({.fd = Descriptor});
  for (const auto& Bit : kPollBits)
    Descriptors.back().events |= (Wanted & Bit.Slirp) ? Bit.Linux : 0;
  return static_cast<int>(Descriptors.size()) - 1;
}

int EventsOf(int Index, void* Context) {
  const pollfd& Descriptor = static_cast<std::vector<pollfd>*>(Context)->at(Index);
  int Events = 0;
  for (const auto& Bit : kPollBits)
    Events |= (Descriptor.revents & Bit.Linux) ? Bit.Slirp : 0;
  return Events;
}

ssize_t KeepFrame(const void* Bytes, size_t Length, void* Context) {
  auto& Frames = *static_cast<std::deque<Frame>*>(Context);
  if (Frames.size() < kMaxWaitingFrames)
    Frames.emplace_back(static_cast<const UINT8*>(Bytes), static_cast<const UINT8*>(Bytes) + Length);
  return static_cast<ssize_t>(Length);
}

int64_t Nanoseconds(void*) {
  return std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr auto kIgnore = [](auto...) {};

// Only IPv6 needs the timer callbacks.
constexpr SlirpCb kCallbacks{.send_packet = KeepFrame,
                             .guest_error = kIgnore,
                             .clock_get_ns = Nanoseconds,
                             .register_poll_fd = kIgnore,
                             .unregister_poll_fd = kIgnore,
                             .notify = kIgnore};

}  // namespace

UserNetwork::UserNetwork() {
  const SlirpConfig Config{.version = 1,
                           .in_enabled = true,
                           .vnetwork = {inet_addr("10.0.2.0")},
                           .vnetmask = {inet_addr("255.255.255.0")},
                           .vhost = {inet_addr("10.0.2.2")},
                           .vdhcp_start = {inet_addr("10.0.2.15")},
                           .vnameserver = {inet_addr("10.0.2.3")}};
  mSlirp = slirp_new(&Config, &kCallbacks, &mFrames);
  if (!mSlirp)
    throw std::runtime_error("cannot start the user network");
}

UserNetwork::~UserNetwork() { slirp_cleanup(mSlirp); }

void UserNetwork::Put(std::span<const UINT8> Bytes) {
  slirp_input(mSlirp, Bytes.data(), static_cast<int>(Bytes.size()));
}

std::optional<Frame> UserNetwork::Fetch() {
  if (mFrames.empty())
    ServeSockets();
  if (mFrames.empty())
    return std::nullopt;
  Frame Oldest = std::move(mFrames.front());
  mFrames.pop_front();
  return Oldest;
}

// libslirp's time-out is not passed on: its timers are coarse, and an interface in use wakes the machine anyway.
void UserNetwork::AddDescriptors(std::vector<pollfd>& Descriptors) {
  uint32_t Timeout = UINT32_MAX;
  slirp_pollfds_fill(mSlirp, &Timeout, AddDescriptor, &Descriptors);
}

void UserNetwork::ServeSockets() {
  std::vector<pollfd> Descriptors;
  AddDescriptors(Descriptors);
  const bool Failed = !Descriptors.empty() && poll(Descriptors.data(), Descriptors.size(), 0) < 0;
  slirp_pollfds_poll(mSlirp, Failed, EventsOf, &Descriptors);
}

// The gateway answers ARP, DHCP and echo requests on the spot, with no descriptor to wake the machine.
void UserAdapter::Put(std::span<const UINT8> Bytes) {
  mNetwork.Put(Bytes);
  if (mNetwork.HasFrames())
    Poll();
}
