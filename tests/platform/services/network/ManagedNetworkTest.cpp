// The managed network and its VLANs, on both kinds of adapter; deferred calls; stopping and unloading.
#include "lib/base/DevicePath.h"
#include "lib/base/Variable.h"
#include "lib/net/DeferredCall.h"
#include "lib/net/Interface.h"
#include "tests/platform/services/network/NetworkTest.h"
#include "uefi/protocol/Arp.h"
#include "uefi/protocol/Dhcp4.h"
#include "uefi/protocol/ManagedNetwork.h"
#include "uefi/protocol/VlanConfig.h"

namespace {

using Mnp = EFI_MANAGED_NETWORK_PROTOCOL;
using Token = EFI_MANAGED_NETWORK_COMPLETION_TOKEN;

// Runs each case on both kinds of adapter. Open makes a configured child, Arrive puts a frame on
// the wire as text, and Drain turns what a child received back into text to compare. In the other
// direction Send transmits from a child, and the wire's list of sent frames shows the exact bytes.
// VlanHandle and ListVlans show which VLAN interfaces exist and which are configured.
class ManagedNetwork : public NetworkTest, public testing::WithParamInterface<Wire::Kind> {
 protected:
  // Fields not named are zero, so promiscuous receive is off. The type is the one that Send puts
  // into its frames.
  static constexpr EFI_MANAGED_NETWORK_CONFIG_DATA kUsual{.ProtocolTypeFilter = 0x88B5,
                                                          .EnableUnicastReceive = TRUE,
                                                          .EnableMulticastReceive = TRUE,
                                                          .EnableBroadcastReceive = TRUE};

  ManagedNetwork() : NetworkTest(GetParam()) {}

  // A null Interface means the adapter itself; a VLAN's handle puts the child on that VLAN.
  Mnp* Open(const EFI_MANAGED_NETWORK_CONFIG_DATA& Config = kUsual, EFI_HANDLE Interface = nullptr) {
    Mnp* const Child = NewChild<Mnp>(Interface);
    EXPECT_SUCCESS(Child->Configure(Child, &Config));
    return Child;
  }

  // The payload of each waiting frame, with a mark for broadcast, multicast or overheard.
  static std::string Drain(Mnp* Child) {
    // One token serves for all the frames. A Receive that succeeds without signalling Done has
    // found nothing waiting, and that ends the loop with the token still queued.
    const Event Done = *Event::Create(0);
    Token Request{.Event = Done.Get()};
    std::string Seen;
    while (Child->Receive(Child, &Request) == EFI_SUCCESS && Done.Check()) {
      const auto& Data = *Request.Packet.RxData;
      // The payload is copied out before the recycle event is signalled, since the buffer then
      // goes back to the driver. Each flag adds one mark or none: a broadcast "b" is "b*", and
      // "b*?" if the child is promiscuous.
      Seen.append(static_cast<char*>(Data.PacketData), Data.DataLength);
      Seen += std::string(Data.BroadcastFlag, '*') + std::string(Data.MulticastFlag, '+') +
              std::string(Data.PromiscuousFlag, '?');
      gBS->SignalEvent(Data.RecycleEvent);
    }
    // Queuing the same token again is refused, which proves that it is still pending. It must be
    // cancelled before returning, because Request and Done are locals that the driver would
    // otherwise go on using.
    EXPECT_EQ(Child->Receive(Child, &Request), EFI_ACCESS_DENIED);
    EXPECT_SUCCESS(Child->Cancel(Child, &Request));
    EXPECT_TRUE(Done.Check() && Request.Status == EFI_ABORTED);
    return Seen;
  }

  // Gives back either Transmit's own refusal or the status left in the token. ClaimedExtra makes
  // the stated length differ from the sum of the fragments. The payload must not be empty, or
  // Length - 1 would wrap.
  static EFI_STATUS Send(Mnp* Child, std::string Payload, UINT32 ClaimedExtra = 0) {
    const Event Done = *Event::Create(0);
    const EFI_MAC_ADDRESS To{2, 0, 0, 0, 0, 1};
    const auto Length = static_cast<UINT32>(Payload.size());
    // The transmit data ends in a table of one fragment, so Second, which follows it directly,
    // becomes the table's second entry. "abc" goes out as "a" and "bc", which makes the driver
    // gather them. With a header length of 0 and no source address, the driver builds the Ethernet
    // header itself.
    struct {
      EFI_MANAGED_NETWORK_TRANSMIT_DATA Data;
      EFI_MANAGED_NETWORK_FRAGMENT_DATA Second;
    } Both{{&To, nullptr, 0x88B5, Length + ClaimedExtra, 0, 2, {{1, Payload.data()}}}, {Length - 1, &Payload[1]}};
    Token Request{.Event = Done.Get(), .Packet = {.TxData = &Both.Data}};
    TRY(Child->Transmit(Child, &Request));
    EXPECT_TRUE(Done.Check());
    return Request.Status;
  }

  // Looked up at each call, because PlugIn replaces mWire after a restart.
  EFI_VLAN_CONFIG_PROTOCOL* Vlans() { return Find<EFI_VLAN_CONFIG_PROTOCOL>(mWire->Handle()); }

  EFI_HANDLE VlanHandle(UINT16 Id) {
    const auto Path =
        PlatDevicePathAppendNode(PlatDevicePathFromHandle(mWire->Handle()), VLAN_DEVICE_PATH{.VlanId = Id});
    const auto Found = LocateDevicePath(Mnp::ServiceBindingGuid, *Path);
    // The search settles for the longest path that matches. Without the VLAN it finds the adapter
    // and leaves the VLAN node over, so only an empty rest means that the VLAN itself exists.
    return Found && Found->Rest.empty() ? Found->Handle : nullptr;
  }

  // Writes each entry as id, slash, priority and a blank, such as "5/3 ", in the order in which
  // the protocol lists them.
  std::string ListVlans() {
    UINT16 Count = 0;
    Owned<EFI_VLAN_FIND_DATA> Entries;
    Vlans()->Find(Vlans(), nullptr, &Count, Entries.Out());
    std::string Listed;
    for (const auto& [Id, Priority] : std::span(Entries.Get(), Count))
      Listed += std::to_string(Id) + '/' + std::to_string(Priority) + ' ';
    return Listed;
  }
};

INSTANTIATE_TEST_SUITE_P(Adapters, ManagedNetwork, testing::Values(Wire::Kind::Full, Wire::Kind::Plain),
                         [](const auto& Info) { return Info.param == Wire::Kind::Full ? "Full" : "Plain"; });

TEST_P(ManagedNetwork, EachChildGetsWhatItAskedFor) {
  Mnp* const Usual = Open();
  Mnp* const AnyType = Open({.EnableUnicastReceive = TRUE});
  Mnp* const Spy = Open({.ProtocolTypeFilter = 0x88B5, .EnablePromiscuousReceive = TRUE});
  // Only the low 23 bits of a group address go into the MAC address. 129 is 0x81 and loses its top
  // bit, which gives 01005E010203, the address of frame "c" below.
  const EFI_IP_ADDRESS Group{.v4 = {239, 129, 2, 3}};
  EFI_MAC_ADDRESS Mac;
  ASSERT_SUCCESS(Usual->McastIpToMac(Usual, FALSE, &Group, &Mac));
  ASSERT_SUCCESS(Usual->Groups(Usual, TRUE, &Mac));
  EXPECT_EQ(Usual->Groups(Usual, TRUE, &Mac), EFI_ALREADY_STARTED);

  for (const std::string& Digits :
       {kUs + kThem + "88B5 61", kAll + kThem + "88B5 62", "01005E010203" + kThem + "88B5 63",
        "01005E010204" + kThem + "88B5 64", kThem + kThem + "88B5 65", kUs + kThem + "88B6 66", kUs + kThem + "88B5",
        kUs + kThem + "8100 00", kUs})
    Arrive(Digits);
  // Frame "d" goes to a group not joined, "e" to another station and "f" has another type. The
  // last three frames have no payload, half a tag or half a header, and reach nobody.
  EXPECT_EQ(Drain(Usual), "ab*c+");
  EXPECT_EQ(Drain(AnyType), "af");
  // Every frame that a promiscuous child gets is marked as overheard, even "a", which was
  // addressed to this station. An empty frame let through would show here as a lone "?".
  EXPECT_EQ(Drain(Spy), "a?b*?c+?d+?e?");

  ASSERT_SUCCESS(Usual->Groups(Usual, FALSE, &Mac));
  EXPECT_EQ(Usual->Groups(Usual, FALSE, &Mac), EFI_NOT_FOUND);
  Arrive("01005E010203" + kThem + "88B5 63");
  EXPECT_EQ(Drain(Usual), "");
}

TEST_P(ManagedNetwork, ABurstIsTakenInWholeButOnlyItsEndIsKept) {
  Mnp* const Child = Open();
  {
    // At this level no callback can run, so the whole burst is waiting before the driver sees its
    // first frame.
    const RaisedTpl Busy(TPL_CALLBACK);
    for (int Count = 0; Count < 1000; ++Count)
      mWire->Inject(Hex(kUs + kThem + (Count < 999 ? "88B5 61" : "88B5 62")));
  }
  RunFor(50ms);
  // 256 frames are kept. The "b" was injected last, so it is the oldest frames that give way.
  EXPECT_EQ(Drain(Child), std::string(255, 'a') + 'b');
}

TEST_P(ManagedNetwork, Transmits) {
  Mnp* const Child = Open();
  EXPECT_SUCCESS(Send(Child, "abc"));
  // The fragments hold 1 + 2 bytes, but the length claims 4.
  EXPECT_EQ(Send(Child, "abc", 1), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Send(Child, std::string(1501, 'a')), EFI_INVALID_PARAMETER);
  mWire->SetMedia(false);
  EXPECT_EQ(Send(Child, "abc"), EFI_NO_MEDIA);
  // Only the first of the four calls reached the wire.
  EXPECT_EQ(mWire->TakeSent(), Frames{Hex(kThem + kUs + "88B5 616263")});

  mWire->SetMedia(true);
  // The adapter's own function is replaced by one that never accepts a frame, so the driver has to
  // give up by itself.
  static_cast<EFI_SIMPLE_NETWORK_PROTOCOL*>(mWire)->Transmit = [](auto...) { return EFI_NOT_READY; };
  EXPECT_EQ(Send(Child, "abc"), EFI_TIMEOUT);
  EXPECT_SUCCESS(Child->Configure(Child, nullptr));
  EXPECT_EQ(Send(Child, "abc"), EFI_NOT_STARTED);
}

TEST_P(ManagedNetwork, AVlanIsAnInterfaceWhoseFramesCarryItsTag) {
  ASSERT_SUCCESS(Vlans()->Set(Vlans(), 100, 5));
  ASSERT_NE(VlanHandle(100), nullptr);
  EXPECT_EQ(FormatMacString(VlanHandle(100))->View(), u"525400123456\\0064");
  EXPECT_EQ(FormatMacString(mWire->Handle())->View(), u"525400123456");
  Mnp* const Tagged = Open(kUsual, VlanHandle(100));
  Mnp* const Untagged = Open();

  // A tag holds the priority in its top three bits and the id in its low twelve. 0x2064 is
  // priority 1, id 100, and is taken although the VLAN's own priority is 5. 0x0065 is id 101,
  // which nobody has. 0xE000 has id 0 and so belongs to the untagged interface.
  for (const char* Rest : {"8100 2064 88B5 61", "88B5 62", "8100 0065 88B5 63", "8100 E000 88B5 64"})
    Arrive(kUs + kThem + Rest);
  EXPECT_EQ(Drain(Tagged), "a");
  EXPECT_EQ(Drain(Untagged), "bd");

  EXPECT_SUCCESS(Send(Tagged, "ab"));
  // Setting an id that exists changes its priority in place: the child opened on it goes on
  // working.
  ASSERT_SUCCESS(Vlans()->Set(Vlans(), 100, 1));
  EXPECT_SUCCESS(Send(Tagged, "ab"));
  EXPECT_SUCCESS(Send(Untagged, "ab"));
  // Id 0 stands for the untagged interface, whose frames from now on carry a tag with only a
  // priority.
  ASSERT_SUCCESS(Vlans()->Set(Vlans(), 0, 7));
  EXPECT_SUCCESS(Send(Untagged, "ab"));
  const std::string Head = kThem + kUs;
  // Priority 5 is 5 << 13 = 0xA000, and with id 100 the tag is 0xA064. Priority 1 gives 0x2064,
  // and priority 7 with id 0 gives 0xE000.
  EXPECT_EQ(mWire->TakeSent(), (Frames{Hex(Head + "8100 A064 88B5 6162"), Hex(Head + "8100 2064 88B5 6162"),
                                       Hex(Head + "88B5 6162"), Hex(Head + "8100 E000 88B5 6162")}));
  // The tag does not count against the 1500 bytes of payload.
  EXPECT_SUCCESS(Send(Tagged, std::string(1500, 'a')));
}

TEST_P(ManagedNetwork, VlansLastAndChangeOnlyWithTheirVariable) {
  EXPECT_EQ(Vlans()->Set(Vlans(), 4095, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Vlans()->Set(Vlans(), 1, 8), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Vlans()->Remove(Vlans(), 1), EFI_NOT_FOUND);
  ASSERT_SUCCESS(Vlans()->Set(Vlans(), 4094, 7));
  ASSERT_SUCCESS(Vlans()->Set(Vlans(), 5, 3));
  // Both calls below fail to write the variable and must leave the interfaces as they were: 6 is
  // not made and 5 stays.
  FailVariableWrite(1, 2);
  EXPECT_EQ(Vlans()->Set(Vlans(), 6, 0), EFI_DEVICE_ERROR);
  EXPECT_EQ(Vlans()->Remove(Vlans(), 5), EFI_DEVICE_ERROR);
  EXPECT_TRUE(VlanHandle(5) && !VlanHandle(6));

  Restart();
  PlugIn();
  EXPECT_EQ(ListVlans(), "4094/7 5/3 ");
  EXPECT_TRUE(HasProtocol(VlanHandle(5), EFI_DHCP4_PROTOCOL::ServiceBindingGuid));

  // Stopping a single VLAN takes its interface away but leaves the variable alone, so the next
  // connect brings it back.
  ASSERT_SUCCESS(gBS->DisconnectController(mWire->Handle(), nullptr, VlanHandle(5)));
  EXPECT_TRUE(VlanHandle(4094) && !VlanHandle(5));
  ASSERT_SUCCESS(gBS->ConnectController(mWire->Handle(), nullptr, nullptr, TRUE));
  ASSERT_NE(VlanHandle(5), nullptr);
  ASSERT_SUCCESS(Vlans()->Remove(Vlans(), 5));
  EXPECT_EQ(VlanHandle(5), nullptr);
  EXPECT_EQ(ListVlans(), "4094/7 ");

  // A repeated id, a reserved one and half an entry.
  ASSERT_SUCCESS(WriteVariable(u"525400123456", Vlans()->Guid, kVariableNvBs, Hex("0720 0740 FF0F 09")));
  Restart();
  PlugIn();
  // The entries are little-endian. 0x2007 is id 7 with priority 1, and being first it wins over
  // 0x4007, the same id with priority 2. 0x0FFF is the reserved id 4095, and the last byte is no
  // whole entry.
  EXPECT_EQ(ListVlans(), "7/1 ");
}

TEST_P(ManagedNetwork, StoppingTakesEveryLayerWithItAndAFailedStartLeavesNothing) {
  ASSERT_SUCCESS(Vlans()->Set(Vlans(), 5, 0));
  ASSERT_SUCCESS(gBS->DisconnectController(mWire->Handle(), nullptr, nullptr));
  const Usage Idle = InUse();
  // Fails the first allocation of a start, then the second, and so on. Made begins at the maximum
  // so that the first turn runs; afterwards it is the number of allocations in the latest start,
  // and the loop ends once Nth has passed it.
  for (UINT64 Nth = 1, Made = MAX_UINT64; Nth <= Made; ++Nth) {
    const UINT64 Before = AllocationCount();
    FailAllocation(Nth);
    // The result is not checked, since a start that lacks memory may fail or succeed in part. What
    // counts is that stopping it returns to Idle.
    gBS->ConnectController(mWire->Handle(), nullptr, nullptr, TRUE);
    FailAllocation(0);
    Made = AllocationCount() - Before;
    ASSERT_SUCCESS(gBS->DisconnectController(mWire->Handle(), nullptr, nullptr)) << Nth;
    ASSERT_EQ(InUse(), Idle) << Nth;
  }

  ASSERT_SUCCESS(gBS->ConnectController(mWire->Handle(), nullptr, nullptr, TRUE));
  NewChild<EFI_ARP_PROTOCOL>(VlanHandle(5));
  NewChild<EFI_DHCP4_PROTOCOL>();
  Mnp* const Child = Open();
  static Token Pending;
  {
    // The event lives in a block of its own so that it is gone when InUse is compared with Idle,
    // while Pending stays readable.
    const Event Done = *Event::Create(0);
    Pending = {.Event = Done.Get()};
    ASSERT_SUCCESS(Child->Receive(Child, &Pending));
    ASSERT_SUCCESS(gBS->DisconnectController(mWire->Handle(), nullptr, nullptr));
  }
  EXPECT_EQ(Pending.Status, EFI_ABORTED);
  EXPECT_EQ(InUse(), Idle);
  EXPECT_EQ(mWire->Mode->State, EfiSimpleNetworkStopped);
}

using Services = NetworkTest;

TEST_F(Services, AUserWhoWillNotLetGoKeepsTheImageLoaded) {
  {
    // Held keeps the protocol open in a driver's name until the block ends, unlike a child from
    // NewChild, and so the unload must be refused and leave the child working.
    const auto Held = ChildProtocol<EFI_ARP_PROTOCOL>::Create(mWire->Handle(), gImageHandle);
    EXPECT_EQ(FindOpeningController(Held->Handle(), EFI_ARP_PROTOCOL::Guid), mWire->Handle());
    EXPECT_EQ(gBS->UnloadImage(mImage), EFI_ACCESS_DENIED);
    EXPECT_NE(Find<EFI_ARP_PROTOCOL>(Held->Handle()), nullptr);
    // The handle is a child of ARP, so the managed network's service binding does not accept it.
    EXPECT_EQ(DestroyChildThroughServiceBinding(mWire->Handle(), gImageHandle, Mnp::ServiceBindingGuid, Held->Handle()),
              EFI_UNSUPPORTED);
  }
  EXPECT_SUCCESS(gBS->UnloadImage(mImage));
}

TEST_F(Services, DeferredCallsRunOnceInOrderAtCallbackLevel) {
  LocateDeferredCallProtocol();
  // The queued function captures nothing and can reach the log only because it is static.
  static std::string Log;
  Log.clear();
  const auto Queue = [](const char* Name) {
    QueueDeferredCall(
        [](void* Queued) {
          // Raising the level is how to learn the current one: the raise reports the level it came
          // from.
          EXPECT_EQ(RaisedTpl(TPL_HIGH_LEVEL).Previous(), TPL_CALLBACK);
          Log += static_cast<char*>(Queued);
        },
        const_cast<char*>(Name));
  };
  {
    const RaisedTpl Callback(TPL_CALLBACK);
    {
      const RaisedTpl Notify(TPL_NOTIFY);
      Queue("a");
      Queue("b");
      // Above callback level nothing is dispatched, and the calls stay queued.
      EXPECT_EQ(DispatchDeferredCalls(), EFI_NOT_FOUND);
    }
    EXPECT_EQ(Log, "");
    EXPECT_SUCCESS(DispatchDeferredCalls());
    Queue("c");
    EXPECT_EQ(Log, "ab");
  }
  // Nobody dispatched "c": it ran when the level dropped at the end of the block.
  EXPECT_EQ(Log, "abc");
}

}  // namespace
