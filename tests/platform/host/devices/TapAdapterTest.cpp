// The tap adapter as Linux sees it over the wire: frames as short and as long as a card allows, either way.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "platform/host/devices/TapAdapter.h"
#include "tests/platform/host/devices/Bench.h"
#include "tests/support/NetworkNamespace.h"
#include "tests/support/PeerProcess.h"

namespace {

constexpr EFI_MAC_ADDRESS kAdapterMac{0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
constexpr EFI_MAC_ADDRESS kLinuxMac{0x02, 0, 0, 0, 0, 1};
constexpr UINT16 kTestType = 0x88B5;  // IEEE 802's local experimental EtherType.
constexpr UINT16 kVlanType = 0x8100;

// To the adapter from Linux's side, Size bytes in all. Its filling starts from its size, so that no two are alike.
Frame FrameOf(size_t Size, bool IsTagged) {
  Frame Bytes(kAdapterMac.Addr, kAdapterMac.Addr + 6);
  Bytes.insert(Bytes.end(), kLinuxMac.Addr, kLinuxMac.Addr + 6);
  const UINT16 Types[] = {kVlanType, 0x0007, kTestType};
  for (const UINT16 Type : std::span(Types).subspan(IsTagged ? 0 : 2))
    Bytes.insert(Bytes.end(), {static_cast<UINT8>(Type >> 8), static_cast<UINT8>(Type)});
  for (size_t Index = 0; Bytes.size() < Size; ++Index)
    Bytes.push_back(static_cast<UINT8>(Size + Index));
  return Bytes;
}

struct TapLink : testing::Test, Bench {
  void SetUp() override {
    REQUIRE_NAMESPACE(Namespace);
    Snp = &Host.Attach<TapAdapter>(Namespace.kTapName, 0);
    ASSERT_EQ(Snp->Start(Snp), EFI_SUCCESS);
    ASSERT_EQ(Snp->Initialize(Snp, 0, 0), EFI_SUCCESS);
    ASSERT_EQ(Snp->ReceiveFilters(Snp, EFI_SIMPLE_NETWORK_RECEIVE_UNICAST, 0, FALSE, 0, nullptr), EFI_SUCCESS);

    const sockaddr_ll Tap{.sll_family = AF_PACKET,
                          .sll_protocol = htons(ETH_P_ALL),
                          .sll_ifindex = static_cast<int>(if_nametoindex(Namespace.kTapName))};
    Linux = Descriptor(socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL)));
    ASSERT_TRUE(Linux && bind(Linux.Get(), reinterpret_cast<const sockaddr*>(&Tap), sizeof(Tap)) == 0);
  }

  // What Linux has received from the adapter, leaving out what it sent itself.
  Frame Heard() {
    Frame Bytes(2048);
    for (pollfd Wait{Linux.Get(), POLLIN, 0}; poll(&Wait, 1, 5000) == 1;) {
      sockaddr_ll From{};
      socklen_t FromSize = sizeof(From);
      const ssize_t Size =
          recvfrom(Linux.Get(), Bytes.data(), Bytes.size(), 0, reinterpret_cast<sockaddr*>(&From), &FromSize);
      if (Size >= 0 && From.sll_pkttype != PACKET_OUTGOING) {
        Bytes.resize(Size);
        return Bytes;
      }
    }
    return {};
  }

  bool Say(const Frame& Bytes) { return send(Linux.Get(), Bytes.data(), Bytes.size(), 0) == ssize_t(Bytes.size()); }

  // The frames that the adapter hands on, up to the one that Linux sends last.
  std::vector<Frame> Received(const Frame& Last) {
    std::vector<Frame> All;
    for (int Naps = 0; Naps < 5000 && (All.empty() || All.back() != Last); ++Naps) {
      Frame Bytes(2048);
      UINTN Size = Bytes.size();
      if (Snp->Receive(Snp, nullptr, &Size, Bytes.data(), nullptr, nullptr, nullptr) != EFI_SUCCESS) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      Bytes.resize(Size);
      All.push_back(Bytes);
    }
    return All;
  }

  const NetworkNamespace Namespace;
  EFI_SIMPLE_NETWORK_PROTOCOL* Snp = nullptr;
  Descriptor Linux;
};

TEST_F(TapLink, ShortFramesLeavePaddedWithZeros) {
  const struct {
    size_t Size, OnTheWire;
  } Cases[] = {{42, 60}, {59, 60}, {60, 60}, {61, 61}, {1514, 1514}};
  for (const auto& [Size, OnTheWire] : Cases) {
    Frame Sent(Size);
    for (size_t Index = 0; Index < Size; ++Index)
      Sent[Index] = static_cast<UINT8>(Index + 1);
    const UINT16 Type = kTestType;
    ASSERT_EQ(Snp->Transmit(Snp, 14, Size, Sent.data(), nullptr, &kLinuxMac, &Type), EFI_SUCCESS);
    Frame Expected = Sent;
    Expected.resize(OnTheWire);
    EXPECT_EQ(Heard(), Expected) << Size;
  }
}

TEST_F(TapLink, ShortFramesArrivePaddedWithZeros) {
  std::vector<Frame> Expected;
  for (const size_t Size : {14, 42, 59, 60}) {
    const Frame Bytes = FrameOf(Size, false);
    ASSERT_TRUE(Say(Bytes)) << Size;
    Expected.push_back(Bytes);
    Expected.back().resize(60);
  }
  const Frame Last = FrameOf(61, false);
  ASSERT_TRUE(Say(Last));
  Expected.push_back(Last);
  EXPECT_EQ(Received(Last), Expected);
}

// A larger MTU on Linux's side lets it send what the adapter's link cannot carry.
TEST_F(TapLink, FramesBeyondTheMtuAreRefused) {
  ASSERT_EQ(PeerProcess({"ip", "link", "set", Namespace.kTapName, "mtu", "1600"}).Wait(), 0);
  const struct {
    size_t Size;
    bool IsTagged, Passes;
  } Cases[] = {
      {1514, false, true}, {1515, false, false}, {1518, false, false}, {1518, true, true}, {1519, true, false}};
  std::vector<Frame> Expected;
  for (const auto& [Size, IsTagged, Passes] : Cases) {
    const Frame Bytes = FrameOf(Size, IsTagged);
    ASSERT_TRUE(Say(Bytes)) << Size;
    if (Passes)
      Expected.push_back(Bytes);
  }
  const Frame Last = FrameOf(60, false);
  ASSERT_TRUE(Say(Last));
  Expected.push_back(Last);
  EXPECT_EQ(Received(Last), Expected);
}

}  // namespace
