// Frames to and from libslirp.
#include "platform/host/devices/UserNetwork.h"

#include <slirp/libslirp.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace {

constexpr size_t kMaxWaitingFrames = 1024;
constexpr size_t kMaxHeldFragments = 64;
constexpr size_t kMaxBegunDatagrams = 16;

constexpr size_t kEthernetHeader = 14;
constexpr size_t kIpv4Header = 20;

// An IPv4 fragment's datagram, by source, identification and protocol, and whether it is the first fragment.
struct FragmentOf {
  UINT64 Datagram;
  bool IsFirst;
};

std::optional<FragmentOf> ReadFragment(std::span<const UINT8> Bytes) {
  if (Bytes.size() < kEthernetHeader + kIpv4Header || Bytes[12] != 0x08 || Bytes[13] != 0x00)
    return std::nullopt;
  const std::span<const UINT8> Ip = Bytes.subspan(kEthernetHeader);
  const bool More = (Ip[6] & 0x20) != 0;
  const UINT16 Offset = (Ip[6] & 0x1F) << 8 | Ip[7];
  if (!More && Offset == 0)
    return std::nullopt;
  const UINT64 Source = UINT64{Ip[12]} << 24 | Ip[13] << 16 | Ip[14] << 8 | Ip[15];
  return FragmentOf{Source << 32 | UINT64{Ip[4]} << 24 | Ip[5] << 16 | Ip[9], Offset == 0};
}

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

// libslirp's reassembly crashes on a datagram whose first fragment comes after another, which is how IPv4 drivers
// commonly send them, so the later fragments wait here for the first.
void UserNetwork::Put(std::span<const UINT8> Bytes) {
  const std::optional<FragmentOf> Fragment = ReadFragment(Bytes);
  if (!Fragment)
    return Pass(Bytes);
  const bool Begun = std::ranges::find(mBegunDatagrams, Fragment->Datagram) != mBegunDatagrams.end();
  if (!Fragment->IsFirst && !Begun) {
    if (mLaterFragments.size() == kMaxHeldFragments)
      mLaterFragments.pop_front();
    mLaterFragments.emplace_back(Bytes.begin(), Bytes.end());
    return;
  }
  Pass(Bytes);
  if (Begun)
    return;
  if (mBegunDatagrams.size() == kMaxBegunDatagrams)
    mBegunDatagrams.pop_front();
  mBegunDatagrams.push_back(Fragment->Datagram);
  for (auto Held = mLaterFragments.begin(); Held != mLaterFragments.end();) {
    if (ReadFragment(*Held)->Datagram != Fragment->Datagram) {
      ++Held;
      continue;
    }
    Pass(*Held);
    Held = mLaterFragments.erase(Held);
  }
}

void UserNetwork::Pass(std::span<const UINT8> Bytes) {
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
