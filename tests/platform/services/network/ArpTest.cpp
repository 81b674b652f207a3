// ARP against frames written by hand, over a bad wire, and against Linux.
#include "uefi/protocol/Arp.h"

#include "platform/host/devices/TapAdapter.h"
#include "tests/platform/services/network/NetworkTest.h"
#include "tests/support/NetworkNamespace.h"
#include "tests/support/PeerProcess.h"

namespace {

constexpr EFI_IPv4_ADDRESS kOurIp{10, 0, 0, 1};
constexpr EFI_IPv4_ADDRESS kTheirIp{10, 0, 0, 2};
const std::string kArp = "0806 0001 0800 06 04";
const std::string kOurRequest = kAll + kUs + kArp + "0001" + kUs + "0A000001 000000000000 0A000002";
const std::string kTheirReply = kUs + kThem + kArp + "0002" + kThem + "0A000002" + kUs + "0A000001";

void Configure(EFI_ARP_PROTOCOL* Child, const EFI_IPv4_ADDRESS& Station) {
  const EFI_ARP_CONFIG_DATA Config{.SwAddressType = 0x0800, .SwAddressLength = 4, .StationAddress = &Station};
  EXPECT_SUCCESS(Child->Configure(Child, &Config));
}

class Arp : public NetworkTest {
 protected:
  Arp() { Configure(mArp, kOurIp); }

  EFI_STATUS Request(bool Wait = true) {
    return mArp->Request(mArp, &kTheirIp, Wait ? mResolved.Get() : nullptr, mAnswer.data());
  }

  EFI_ARP_PROTOCOL* const mArp = NewChild<EFI_ARP_PROTOCOL>();
  const Event mResolved = *Event::Create(0);
  Frame mAnswer = Frame(6, 0xEE);
};

TEST_F(Arp, AsksOnceThenRemembersForAWhile) {
  EXPECT_EQ(Request(false), EFI_NOT_READY);
  EXPECT_EQ(Request(), EFI_NOT_READY);
  EXPECT_EQ(mWire->TakeSent(), Frames{Hex(kOurRequest)});
  Arrive(kTheirReply);
  EXPECT_TRUE(mResolved.Check());
  EXPECT_EQ(mAnswer, Hex(kThem));

  Arrive(kAll + kThem + kArp + "0001 020000000009 0A000002 000000000000 0A000002");
  RunFor(399s);
  EXPECT_SUCCESS(Request(false));
  EXPECT_EQ(mAnswer, Hex("020000000009")) << "it announced a new adapter";
  EXPECT_EQ(mWire->TakeSent(), Frames{});
  RunFor(2s);
  EXPECT_EQ(Request(false), EFI_NOT_READY);
}

TEST_F(Arp, GivesUpAfterThreeRequestsOrWhenCancelled) {
  EXPECT_EQ(Request(), EFI_NOT_READY);
  RunFor(2900ms);
  EXPECT_FALSE(mResolved.Check());
  RunFor(200ms);
  EXPECT_TRUE(mResolved.Check());
  EXPECT_EQ(mAnswer, Frame(6));
  EXPECT_EQ(mWire->TakeSent(), Frames(3, Hex(kOurRequest)));

  EXPECT_EQ(Request(), EFI_NOT_READY);
  EXPECT_SUCCESS(mArp->Cancel(mArp, &kTheirIp, mResolved.Get()));
  EXPECT_TRUE(mResolved.Check());
  EXPECT_EQ(mArp->Cancel(mArp, &kTheirIp, mResolved.Get()), EFI_NOT_FOUND);
  Arrive(kTheirReply);
  EXPECT_EQ(mAnswer, Frame(6)) << "the buffer is the caller's again";
}

TEST_F(Arp, AnswersOnlySoundRequestsForItsAddress) {
  const std::string Head = kAll + kThem;
  for (const std::string& Ignored :
       {kArp + "0001" + kThem + "0A000002 000000000000 0A000003",
        kArp + "0001" + kThem + "0A000002 000000000000 0A0000", kArp + "0001" + kAll + "0A000002 000000000000 0A000001",
        "0806 0001 0800 06 10 0001" + kThem + "0A000002 000000000000 0A000001"})
    Arrive(Head + Ignored);
  EXPECT_EQ(mWire->TakeSent(), Frames{});

  Arrive(Head + kArp + "0001" + kThem + "0A000002 000000000000 0A000001 00000000");
  EXPECT_SUCCESS(Request(false));
  EXPECT_EQ(mWire->TakeSent(), Frames{Hex(kThem + kUs + kArp + "0002" + kUs + "0A000001" + kThem + "0A000002")});
}

TEST_F(Arp, ReachesAnotherInterfaceOverABadWire) {
  Wire& Other = Attach<Wire>(1);
  Other.ConnectTo(*mWire);
  ASSERT_SUCCESS(gBS->ConnectController(Other.Handle(), nullptr, nullptr, TRUE));
  Configure(NewChild<EFI_ARP_PROTOCOL>(Other.Handle()), kTheirIp);
  mWire->Outbound = [Count = 0](const Frame&) mutable {
    return std::array{Wire::Fate::Drop, Wire::Fate::HoldBack, Wire::Fate::Duplicate}.at(Count++);
  };
  EXPECT_EQ(Request(), EFI_NOT_READY);
  RunFor(1500ms);
  EXPECT_EQ(Other.TakeSent().size(), 0);
  RunFor(1s);
  EXPECT_EQ(Other.TakeSent().size(), 3);
  EXPECT_EQ(mAnswer, Hex("525400123457"));
}

class ArpOnATap : public MachineTest {
 protected:
  ArpOnATap() : MachineTest({.RealTime = true}) {}
};

TEST_F(ArpOnATap, LinuxLearnsOurAddress) {
  const NetworkNamespace Namespace;
  REQUIRE_NAMESPACE(Namespace);
  EXPECT_THROW(TapAdapter("absent0", 0), std::runtime_error);
  const EFI_HANDLE Adapter = Attach<TapAdapter>(Namespace.kTapName, 0).Handle();
  StartDriver("Network");
  ASSERT_SUCCESS(gBS->ConnectController(Adapter, nullptr, nullptr, TRUE));
  const auto Child = ChildProtocol<EFI_ARP_PROTOCOL>::Create(Adapter, gImageHandle);
  Configure(Child->Get(), {192, 168, 77, 2});

  const PeerProcess Ping({"ping", "-i", "0.2", "192.168.77.2"});
  const auto IsKnown = [] {
    PeerProcess Ip({"ip", "neighbour", "show", "192.168.77.2"});
    return Ip.Wait() == 0 && Ip.Output().contains("52:54:00:12:34:56");
  };
  for (int Round = 0; Round < 600 && !IsKnown(); ++Round)
    RunFor(50ms);
  EXPECT_TRUE(IsKnown());
}

}  // namespace
