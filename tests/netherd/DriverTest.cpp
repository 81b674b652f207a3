// Netherd in the driver model: starting, several interfaces, losing the layers below, and leaving nothing behind.
#include "tests/netherd/NetherdTest.h"
#include "uefi/protocol/Arp.h"
#include "uefi/protocol/VlanConfig.h"

namespace {

// The child of a lower layer that the driver holds for this controller.
template <class Protocol>
EFI_HANDLE LowerChild(EFI_HANDLE Driver, EFI_HANDLE Controller) {
  const Vector<EFI_HANDLE> Handles = *LocateHandles(Protocol::Guid);
  for (const EFI_HANDLE Handle : Handles) {
    const auto Openers = *OpenersOfProtocol(Handle, Protocol::Guid);
    for (const auto& Opener : Openers) {
      if (Opener.AgentHandle == Driver && Opener.ControllerHandle == Controller)
        return Handle;
    }
  }
  return nullptr;
}

TEST_F(BareNetherd, AnswersPingsOnceItHasAnAddress) {
  EXPECT_FALSE(AnswersPing());
  ASSERT_SUCCESS(Set(kAddressItem, {kStation, kStationMask}));
  EXPECT_TRUE(AnswersPing());
  EXPECT_FALSE(AnswersPing(kStation + 1));

  auto* const Binding = Find<EFI_DRIVER_BINDING_PROTOCOL>(mImage);
  EXPECT_EQ(Binding->Start(Binding, Nic(), nullptr), EFI_ALREADY_STARTED);
}

TEST_F(Netherd, InterfacesTakeTheLowestFreeNumber) {
  const EFI_HANDLE Second = Attach<Wire>(1).Handle();
  ASSERT_SUCCESS(gBS->ConnectController(Second, nullptr, nullptr, TRUE));
  ASSERT_SUCCESS(gBS->DisconnectController(Nic(), nullptr, nullptr));
  EXPECT_EQ(Config2(), nullptr);
  ASSERT_SUCCESS(gBS->ConnectController(Nic(), nullptr, nullptr, TRUE));

  EXPECT_EQ(TextView(Info().Name), u"eth0");
  EXPECT_EQ(TextView(Info(Second).Name), u"eth1");
  EXPECT_EQ(Info(Second).HwAddress.Addr[5], 0x57);
  EXPECT_EQ(ToHostOrder(Info(Second).StationAddress), 0);
  EXPECT_TRUE(AnswersPing());
}

TEST_F(Netherd, AVlanIsAnInterfaceWithRoomForItsTag) {
  auto* const Vlans = Find<EFI_VLAN_CONFIG_PROTOCOL>(Nic());
  ASSERT_SUCCESS(Vlans->Set(Vlans, 100, 0));
  gBS->ConnectController(Nic(), nullptr, nullptr, TRUE);
  const Vector<EFI_HANDLE> Interfaces = *LocateHandles(EFI_IP4_CONFIG2_PROTOCOL::Guid);
  ASSERT_EQ(Interfaces.size(), 2);

  EXPECT_EQ(Consumer(Interfaces[0]).Mode().MaxPacketSize, 1480);
  EXPECT_EQ(Consumer(Interfaces[1]).Mode().MaxPacketSize, 1476);
  EXPECT_SUCCESS(Vlans->Remove(Vlans, 100));
  EXPECT_EQ(LocateHandles(EFI_IP4_CONFIG2_PROTOCOL::Guid)->size(), 1);
}

// Taking a VLAN away under a user ends what it waits for, and the untagged interface carries on.
TEST_F(Netherd, AVlanRemovedInUseEndsItsUsersTokens) {
  auto* const Vlans = Find<EFI_VLAN_CONFIG_PROTOCOL>(Nic());
  ASSERT_SUCCESS(Vlans->Set(Vlans, 100, 0));
  gBS->ConnectController(Nic(), nullptr, nullptr, TRUE);
  const Vector<EFI_HANDLE> Interfaces = *LocateHandles(EFI_IP4_CONFIG2_PROTOCOL::Guid);
  ASSERT_EQ(Interfaces.size(), 2);
  ASSERT_SUCCESS(SetConfigItem(Interfaces[1], kAddressItem, {Ip4(10, 1, 0, 2), kStationMask}));

  Consumer User(Interfaces[1]);
  ASSERT_SUCCESS(User.Configure(kUsual));
  const TestToken& Heard = User.Listen();
  TestToken& Unresolved = User.NewToken().Carry(Ip4(10, 1, 0, 9), {1, 2, 3});
  ASSERT_SUCCESS(User.Transmit(Unresolved));
  ASSERT_EQ(Unresolved.Outcome(), EFI_NOT_READY);

  EXPECT_SUCCESS(Vlans->Remove(Vlans, 100));
  EXPECT_EQ(LocateHandles(EFI_IP4_CONFIG2_PROTOCOL::Guid)->size(), 1);
  EXPECT_EQ(Find<EFI_IP4_PROTOCOL>(User.Handle), nullptr);
  EXPECT_EQ(Heard.Outcome(), EFI_ABORTED);
  EXPECT_EQ(Unresolved.Outcome(), EFI_ABORTED);
  EXPECT_TRUE(AnswersPing());
}

TEST_F(Netherd, LosingArpDropsTheAddressAndKeepsTheService) {
  const EFI_HANDLE User = Open().Handle;
  Consumer& Idle = NewConsumer();
  ASSERT_SUCCESS(DestroyChildThroughServiceBinding(Nic(), gImageHandle, EFI_ARP_PROTOCOL::ServiceBindingGuid,
                                                   LowerChild<EFI_ARP_PROTOCOL>(mImage, Nic())));
  EXPECT_EQ(Find<EFI_IP4_PROTOCOL>(User), nullptr);
  EXPECT_EQ(Address(), 0);

  ASSERT_SUCCESS(Set(kAddressItem, {kStation, kStationMask}));
  EXPECT_SUCCESS(Idle.Configure(kUsual));
  EXPECT_TRUE(AnswersPing());
}

TEST_F(Netherd, ReceptionOutlastsAFailedAndARefusedReceive) {
  using Mnp = EFI_MANAGED_NETWORK_PROTOCOL;
  Mnp* const Link = Find<Mnp>(LowerChild<Mnp>(mImage, Nic()));
  static decltype(Mnp::Receive) Real;
  Real = std::exchange(Link->Receive, [](Mnp* This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* Token) {
    This->Receive = Real;
    Token->Status = EFI_DEVICE_ERROR;
    return gBS->SignalEvent(Token->Event);
  });
  Arrive({});
  EXPECT_TRUE(AnswersPing());

  Link->Receive = kUnsupported;
  Arrive({});
  Link->Receive = Real;
  RunFor(1s);
  EXPECT_TRUE(AnswersPing());
}

TEST_F(Netherd, UnloadingInMidFlightCompletesTheTokens) {
  Consumer& User = Open();
  ASSERT_SUCCESS(User.Group(true, Ip4(239, 1, 1, 1)));
  User.Listen();
  Arrive({.Payload = {1}});  // Never recycled.
  const TestToken& Receive = User.Listen();
  ASSERT_EQ(User.Send(kSilentHost, Pattern(4000)), EFI_NOT_READY);
  Arrive(TestDatagram{.Payload = Pattern(16)}.Piece(0, 8));
  Arrive({.Source = kSilentHost, .Protocol = 1, .Payload = ControlMessage(8, 0, 0)});

  ASSERT_SUCCESS(gBS->UnloadImage(mImage));
  EXPECT_EQ(Receive.Outcome(), EFI_ABORTED);
  EXPECT_EQ(User.Tokens.back().Outcome(), EFI_ABORTED);
  EXPECT_EQ(Config2(), nullptr);
  RunFor(5s);
}

// The fixture's check for leaks judges each round that failed.
TEST_F(Netherd, SurvivesEveryFailedAllocationFromStartToEcho) {
  auto* const Binding = Find<EFI_DRIVER_BINDING_PROTOCOL>(mImage);
  const TestDatagram Request{.Protocol = 1, .Payload = ControlMessage(8, 0, 0, Pattern(2000))};
  for (UINT64 Nth = 1, Made = Nth; Made >= Nth - 1; ++Nth) {
    if (const EFI_HANDLE Link = LowerChild<EFI_MANAGED_NETWORK_PROTOCOL>(mImage, Nic()))
      ASSERT_SUCCESS(gBS->DisconnectController(Link, mImage, nullptr));
    const UINT64 Before = AllocationCount();
    FailAllocation(Nth);
    const EFI_STATUS Status = Binding->Start(Binding, Nic(), nullptr);
    Arrive(Request.Piece(0, 1480));
    Arrive(Request.Piece(1480, 2008));
    Made = AllocationCount() - Before;
    FailAllocation(0);
    ASSERT_EQ(Config2() != nullptr, Status == EFI_SUCCESS) << Nth;
  }
  EXPECT_TRUE(AnswersPing());
}

}  // namespace
