// The configuration protocol, its variable, DHCP, and the form on top of them.
#include "lib/base/Variable.h"
#include "lib/hii/Config.h"
#include "lib/hii/Hii.h"
#include "lib/net/Checksum.h"
#include "tests/netherd/NetherdTest.h"
#include "tests/support/Hex.h"
#include "tests/support/forms/FormPilot.h"
#include "uefi/protocol/Dhcp4.h"
#include "uefi/protocol/FormBrowser2.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

constexpr auto kPolicyItem = Ip4Config2DataTypePolicy;
// The variable is named after the hardware address, 52:54:00:12:34:56, in hex digits without
// separators.
constexpr CHAR16 kVariable[] = u"525400123456";
constexpr UINT32 kDns = Ip4(8, 8, 4, 4);
constexpr UINT32 kLeased = Ip4(10, 0, 2, 15);
const Numbers kRoutesWithGateway{0x0A000000, kStationMask, 0, 0, 0, kNeighbour};

// Without its checksum.
Octets StoredVariable() {
  UINT32 Attributes = 0;
  const Buffer Data = PlatVariableReadAlloc(kVariable, EFI_IP4_CONFIG2_PROTOCOL::Guid, &Attributes).value();
  EXPECT_EQ(Attributes, kVariableNvBs);
  // The variable holds the complement of its own sum, so a sum over all of it, checksum included,
  // is 0xFFFF.
  EXPECT_EQ(ChecksumBlock(Data), 0xFFFF);
  // The checksum is the first two bytes. The tests compare what follows it.
  return {Data.begin() + 2, Data.end()};
}

TEST_F(Netherd, RefusedItemsChangeNothing) {
  ASSERT_SUCCESS(Set(kGatewayItem, {kNeighbour}));
  ASSERT_SUCCESS(Set(kDnsItem, {kDns}));
  const Octets Before = StoredVariable();
  // Numbers go out in network order, so 0x02000000 is policy 2 as the machine reads it, one past
  // DHCP. An address needs its mask, so 4 bytes are too few. In a list one bad entry is enough:
  // the good server before the broadcast address is not taken either.
  const struct {
    EFI_IP4_CONFIG2_DATA_TYPE Type;
    Numbers Data;
    EFI_STATUS Status;
  } Cases[] = {
      {Ip4Config2DataTypeInterfaceInfo, {0}, EFI_WRITE_PROTECTED},
      {Ip4Config2DataTypeMaximum, {0}, EFI_UNSUPPORTED},
      {kPolicyItem, {}, EFI_BAD_BUFFER_SIZE},
      {kPolicyItem, {0x02000000}, EFI_INVALID_PARAMETER},
      {kAddressItem, {kStation}, EFI_BAD_BUFFER_SIZE},
      {kAddressItem, {Ip4(10, 0, 0, 0), kStationMask}, EFI_INVALID_PARAMETER},
      {kGatewayItem, {Ip4(10, 0, 0, 9), Ip4(10, 0, 0, 9)}, EFI_INVALID_PARAMETER},
      {kGatewayItem, {Ip4(10, 0, 0, 9), Ip4(10, 0, 0, 255)}, EFI_INVALID_PARAMETER},
      {kDnsItem, {kDns + 1, kIp4Broadcast}, EFI_INVALID_PARAMETER},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(Set(Case.Type, Case.Data), Case.Status) << &Case - Cases;
  EXPECT_EQ(Routes(), kRoutesWithGateway);
  EXPECT_EQ(Get(kGatewayItem), Numbers{kNeighbour});
  EXPECT_EQ(Get(kDnsItem), Numbers{kDns});
  EXPECT_EQ(StoredVariable(), Before);

  UINTN Size = 0;
  EXPECT_EQ(Config2()->GetData(Config2(), Ip4Config2DataTypeInterfaceInfo, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  // The interface info takes 128 bytes, and the two routes of 12 bytes each follow it.
  EXPECT_EQ(Size, 128 + 2 * 12);
}

TEST_F(Netherd, WatchersHearOfEverySetButOnlyChangesAreStored) {
  const TestToken Policy, Address;
  ASSERT_SUCCESS(Config2()->RegisterDataNotify(Config2(), kPolicyItem, Policy.Event));
  ASSERT_SUCCESS(Config2()->RegisterDataNotify(Config2(), kAddressItem, Address.Event));
  // An event can be registered once for an item, and a second time is refused.
  EXPECT_EQ(Config2()->RegisterDataNotify(Config2(), kPolicyItem, Policy.Event), EFI_ACCESS_DENIED);
  // With the variable gone, a later write would show by bringing it back. The policy is static
  // already, so setting it again signals its watcher but must store nothing.
  ASSERT_SUCCESS(DeleteVariable(kVariable, EFI_IP4_CONFIG2_PROTOCOL::Guid));
  EXPECT_SUCCESS(SetConfigPolicy(Nic(), Ip4Config2PolicyStatic));
  EXPECT_EQ(Policy.Signals, 1);
  EXPECT_FALSE(PlatVariableReadAlloc(kVariable, EFI_IP4_CONFIG2_PROTOCOL::Guid));

  EXPECT_SUCCESS(Config2()->UnregisterDataNotify(Config2(), kPolicyItem, Policy.Event));
  EXPECT_EQ(Config2()->UnregisterDataNotify(Config2(), kPolicyItem, Policy.Event), EFI_NOT_FOUND);
  EXPECT_SUCCESS(SetConfigPolicy(Nic(), Ip4Config2PolicyDhcp));
  // The count stays at 1 because the event is no longer registered, although the policy did change
  // this time.
  EXPECT_EQ(Policy.Signals, 1);
  // Going over to DHCP clears the manual address, and its watcher hears of that without a set of
  // the address itself.
  EXPECT_EQ(Address.Signals, 1);
  EXPECT_EQ(Get(kAddressItem), Numbers{});
  EXPECT_FALSE(AnswersPing());
  for (const auto Item : {kAddressItem, kGatewayItem, kDnsItem})
    EXPECT_EQ(Set(Item, {kStation, kStationMask}), EFI_WRITE_PROTECTED);
}

TEST_F(Netherd, AnAddressOrGatewaySetAgainIsHeardOfButNotStored) {
  ASSERT_SUCCESS(Set(kGatewayItem, {kNeighbour}));
  const TestToken Address, Gateway;
  ASSERT_SUCCESS(Config2()->RegisterDataNotify(Config2(), kAddressItem, Address.Event));
  ASSERT_SUCCESS(Config2()->RegisterDataNotify(Config2(), kGatewayItem, Gateway.Event));
  // Deleting the variable makes a needless write visible, as the driver would have to create it
  // again.
  ASSERT_SUCCESS(DeleteVariable(kVariable, EFI_IP4_CONFIG2_PROTOCOL::Guid));
  EXPECT_SUCCESS(Set(kAddressItem, {kStation, kStationMask}));
  EXPECT_SUCCESS(Set(kGatewayItem, {kNeighbour}));
  EXPECT_EQ(Address.Signals, 1);
  EXPECT_EQ(Gateway.Signals, 1);
  EXPECT_FALSE(PlatVariableReadAlloc(kVariable, EFI_IP4_CONFIG2_PROTOCOL::Guid));
  EXPECT_EQ(Routes(), kRoutesWithGateway);

  // A new address comes with new routes, so the same gateway has to be routed to again.
  ASSERT_SUCCESS(Set(kAddressItem, {kStation + 1, kStationMask}));
  // Only the direct route is left. The gateway item still holds the same value, so the set below
  // must not be skipped as no change.
  EXPECT_EQ(Routes(), (Numbers{0x0A000000, kStationMask, 0}));
  ASSERT_SUCCESS(Set(kGatewayItem, {kNeighbour}));
  EXPECT_EQ(Routes(), kRoutesWithGateway);
  // After the count of 3 come records of offset, size and type, 12 bytes each and little-endian.
  // With the checksum that makes 4 + 36 = 40 bytes, so the data starts at 0x28. It is packed from
  // the end: the policy at 0x34, the address and mask at 0x2C, the gateway at 0x28.
  EXPECT_EQ(StoredVariable(), FromHex("0300 34000000 04000000 01000000 2C000000 08000000 02000000"
                                      "28000000 04000000 03000000 0A000001 0A000003 FFFFFF00 00000000"));
}

TEST_F(BareNetherd, StaticSettingsOutlastARestart) {
  const Numbers TwoAddresses{kStation, kStationMask, kStation + 1, kStationMask};
  ASSERT_SUCCESS(Set(kAddressItem, TwoAddresses));
  ASSERT_SUCCESS(Set(kGatewayItem, {kNeighbour}));
  ASSERT_SUCCESS(Set(kDnsItem, {kDns}));
  // Four records end at 4 + 48 = 0x34, where the DNS server lies. The gateway follows at 0x38, the
  // two addresses with their masks at 0x3C and the policy at 0x4C.
  EXPECT_EQ(StoredVariable(), FromHex("0400 4C000000 04000000 01000000 3C000000 10000000 02000000"
                                      "38000000 04000000 03000000 34000000 04000000 04000000"
                                      "08080404 0A000001 0A000002 FFFFFF00 0A000003 FFFFFF00 00000000"));
  Restart();
  PowerUp();
  EXPECT_TRUE(AnswersPing(kStation, Ip4(172, 16, 0, 1)));
  // Both addresses are stored and returned, but only the first is in use.
  EXPECT_FALSE(AnswersPing(kStation + 1));
  EXPECT_EQ(Get(kAddressItem), TwoAddresses);
  EXPECT_EQ(Get(kDnsItem), Numbers{kDns});

  // An empty list is allowed and takes the address away.
  ASSERT_SUCCESS(Set(kAddressItem, {}));
  EXPECT_FALSE(AnswersPing());
}

// Wherever the pool runs out, the variable holds the old items or the new ones, whole, and a refused set leaves it as
// it was. The variable's own write status is not reported, so a set may succeed with the old items still stored.
TEST_F(Netherd, ASetThatRunsOutOfPoolStoresTheOldItemsOrTheNew) {
  const Numbers Old{kStation, kStationMask}, New{kStation + 1, kStationMask};
  const Octets Before = StoredVariable();
  ASSERT_SUCCESS(Set(kAddressItem, New));
  const Octets After = StoredVariable();
  // Each round fails a later allocation, and the loop ends after a round that made fewer than its
  // number. If a set makes 5 allocations, rounds 1 to 5 lose one each, and round 6 runs unharmed
  // and is the last.
  for (UINT64 Nth = 1, Made = Nth; Made >= Nth - 1; ++Nth) {
    // The old address has to be back before the failure is asked for, so that each round starts
    // alike and makes a real change.
    ASSERT_SUCCESS(Set(kAddressItem, Old));
    const UINT64 Start = AllocationCount();
    FailAllocation(Nth);
    const EFI_STATUS Status = Set(kAddressItem, New);
    // The failure is lifted and the allocations counted before the variable is read, since reading
    // it allocates as well.
    FailAllocation(0);
    Made = AllocationCount() - Start;
    const Octets Stored = StoredVariable();
    if (Status == EFI_SUCCESS) {
      EXPECT_EQ(Get(kAddressItem), New) << Nth;
      ASSERT_TRUE(Stored == Before || Stored == After) << Nth;
    } else {
      EXPECT_EQ(Status, EFI_OUT_OF_RESOURCES) << Nth;
      ASSERT_EQ(Stored, Before) << Nth;
    }
  }
  // The last round met no failure, so the new address is stored and has to come back.
  Restart();
  PowerUp();
  EXPECT_EQ(Get(kAddressItem), New);
  EXPECT_TRUE(AnswersPing(kStation + 1));
}

TEST_F(BareNetherd, ADamagedVariableIsReplaced) {
  // One record for the policy, which is 0 for static: this is what the driver writes when it
  // cannot use what it finds.
  const Octets Fresh = FromHex("0100 10000000 04000000 01000000 00000000");
  // Two records end at 28. The policy lies there, and the address with its mask lies at 32, which
  // makes 40 bytes in all.
  const Octets Sound =
      FromHex("0000 0200 1C000000 04000000 01000000 20000000 08000000 02000000 00000000 0A000002 FFFFFF00");
  // The first case changes nothing and shows that the variable is good. The others spoil in turn
  // the checksum, the count, the second record's offset, its size and its type, and the policy.
  // Offset 0x21 is the narrowest miss: 33 + 8 is 41, one byte past the end. Size 7 is not a whole
  // address and mask.
  const struct {
    size_t At;
    UINT8 Byte;
    bool IsDamaged;
  } Cases[] = {{2, 2, false}, {0, 1, true},     {2, 9, true},  {16, 0x21, true}, {19, 0xFF, true},
               {20, 7, true}, {23, 0xFF, true}, {24, 5, true}, {28, 2, true}};
  for (const auto& Case : Cases) {
    // The variable is read when the driver connects, so it has to be written while the driver is
    // off the adapter.
    ASSERT_SUCCESS(gBS->DisconnectController(Nic(), nullptr, nullptr));
    Octets Data = Sound;
    Data[Case.At] = Case.Byte;
    // The sum is taken with the checksum field still in the data. It is 0 there except in the
    // second case, where the extra 1 makes the stored checksum wrong.
    WriteAt<UINT16>(Data, 0, ~ChecksumBlock(Data));
    ASSERT_SUCCESS(WriteVariable(kVariable, EFI_IP4_CONFIG2_PROTOCOL::Guid, kVariableNvBs, Data));
    ASSERT_SUCCESS(gBS->ConnectController(Nic(), nullptr, nullptr, TRUE));
    EXPECT_EQ(Address(), Case.IsDamaged ? 0 : kStation) << Case.At;
    // The variable has to be replaced exactly when it is damaged, so the two truth values are
    // compared.
    EXPECT_EQ(StoredVariable() == Fresh, Case.IsDamaged) << Case.At;
  }
}

// What the start refuses to set again is not in force, so it is not shown; the rest is. The variable stays as it was
// until a change is stored, which leaves out what is not in force.
TEST_F(BareNetherd, AStoredItemThatIsRefusedAtStartIsDropped) {
  constexpr UINT32 kHost = Ip4(192, 0, 2, 2);
  // Policy, manual address, gateway and DNS servers, with their data packed backwards from the end.
  const auto Stored = [](const char* Dns, const char* Gateway, const char* Address, const char* Policy) {
    // The four records end at 0x34. The DNS server lies there, then the gateway at 0x38, the
    // address at 0x3C and the policy at 0x44. The leading zeros leave room for the checksum.
    return FromHex(std::string("0000 0400 44000000 04000000 01000000 3C000000 08000000 02000000 38000000 04000000"
                               "03000000 34000000 04000000 04000000") +
                   Dns + Gateway + Address + Policy);
  };
  // What is stored after the start: the items in force, or the variable as it was where nothing was refused.
  const auto InForce = [](const char* Items, const char* Data) { return FromHex(std::string("0300 ") + Items + Data); };
  // In turn, the DNS server is the broadcast address, the address is that of its own subnet, the
  // policy is DHCP, and the gateway is the subnet's broadcast address. The second case keeps its
  // gateway without an address, so its only route is the default one.
  const struct {
    Octets Variable;
    UINT32 Address;
    Numbers Gateways, Servers, Routes;
    Octets After;
  } Cases[] = {
      {Stored("FFFFFFFF", "C0000201", "C0000202 FFFFFF00", "00000000"),
       kHost,
       {Ip4(192, 0, 2, 1)},
       {},
       {Ip4(192, 0, 2, 0), kStationMask, 0, 0, 0, Ip4(192, 0, 2, 1)},
       InForce("34000000 04000000 01000000 2C000000 08000000 02000000 28000000 04000000 03000000",
               "C0000201 C0000202 FFFFFF00 00000000")},
      {Stored("08080404", "C0000201", "C0000200 FFFFFF00", "00000000"),
       0,
       {Ip4(192, 0, 2, 1)},
       {kDns},
       {0, 0, Ip4(192, 0, 2, 1)},
       InForce("30000000 04000000 01000000 2C000000 04000000 03000000 28000000 04000000 04000000",
               "08080404 C0000201 00000000")},
      // Under DHCP nothing but the policy is set again.
      {Stored("08080404", "C0000201", "C0000202 FFFFFF00", "01000000"), 0, {}, {}, {}, {}},
      {Stored("08080404", "C00002FF", "C0000202 FFFFFF00", "00000000"),
       kHost,
       {},
       {kDns},
       {Ip4(192, 0, 2, 0), kStationMask, 0},
       InForce("34000000 04000000 01000000 2C000000 08000000 02000000 28000000 04000000 04000000",
               "08080404 C0000202 FFFFFF00 00000000")},
  };
  for (const auto& Case : Cases) {
    ASSERT_SUCCESS(gBS->DisconnectController(Nic(), nullptr, nullptr));
    Octets Data = Case.Variable;
    // The checksum is right in all cases, so it is the items themselves that are judged here.
    WriteAt<UINT16>(Data, 0, ~ChecksumBlock(Data));
    ASSERT_SUCCESS(WriteVariable(kVariable, EFI_IP4_CONFIG2_PROTOCOL::Guid, kVariableNvBs, Data));
    ASSERT_SUCCESS(gBS->ConnectController(Nic(), nullptr, nullptr, TRUE));
    const auto At = &Case - Cases;
    EXPECT_EQ(Address(), Case.Address) << At;
    const Numbers Manual = Case.Address != 0 ? Numbers{Case.Address, kStationMask} : Numbers();
    EXPECT_EQ(Get(kAddressItem), Manual) << At;
    EXPECT_EQ(Get(kGatewayItem), Case.Gateways) << At;
    EXPECT_EQ(Get(kDnsItem), Case.Servers) << At;
    EXPECT_EQ(Routes(), Case.Routes) << At;
    // An empty After stands for the variable as it was written, less its checksum.
    EXPECT_EQ(StoredVariable(), Case.After.empty() ? Octets(Data.begin() + 2, Data.end()) : Case.After) << At;
  }

  // The last case lost its gateway. Storing another item now writes what is in force, so the
  // record of that gateway is gone for good.
  ASSERT_SUCCESS(Set(kDnsItem, {Ip4(1, 1, 1, 1)}));
  EXPECT_EQ(StoredVariable(), FromHex("0300 34000000 04000000 01000000 2C000000 08000000 02000000 28000000 04000000"
                                      "04000000 01010101 C0000202 FFFFFF00 00000000"));

  // A start that runs out of pool keeps every setting in store for the next.
  Octets Sound = Stored("08080404", "C0000201", "C0000202 FFFFFF00", "00000000");
  WriteAt<UINT16>(Sound, 0, ~ChecksumBlock(Sound));
  // As with the set above, each round fails a later allocation until one gets by without reaching
  // its failure.
  for (UINT64 Nth = 1, Made = Nth; Made >= Nth - 1; ++Nth) {
    ASSERT_SUCCESS(gBS->DisconnectController(Nic(), nullptr, nullptr));
    ASSERT_SUCCESS(WriteVariable(kVariable, EFI_IP4_CONFIG2_PROTOCOL::Guid, kVariableNvBs, Sound));
    const UINT64 Start = AllocationCount();
    FailAllocation(Nth);
    // The status is not looked at, since a start short of memory may fail. What counts is that the
    // variable is neither reset nor shortened.
    gBS->ConnectController(Nic(), nullptr, nullptr, TRUE);
    FailAllocation(0);
    Made = AllocationCount() - Start;
    ASSERT_EQ(StoredVariable(), Octets(Sound.begin() + 2, Sound.end())) << Nth;
  }
  // The driver is connected once more with no failure set, and the stored server is back.
  ASSERT_SUCCESS(gBS->DisconnectController(Nic(), nullptr, nullptr));
  ASSERT_SUCCESS(gBS->ConnectController(Nic(), nullptr, nullptr, TRUE));
  EXPECT_EQ(Get(kDnsItem), Numbers{kDns});
}

TEST_F(BareNetherd, AConsumerOfTheDefaultAddressBringsDhcpAbout) {
  Consumer& User = NewConsumer();
  // The consumer gets no address yet but is not turned away: it counts as started, and asking
  // again gives the same answer.
  EXPECT_EQ(User.Configure(kUsual), EFI_NO_MAPPING);
  EXPECT_EQ(User.Configure(kUsual), EFI_NO_MAPPING);
  EXPECT_EQ(User.Send(kNeighbour), EFI_NO_MAPPING);
  EXPECT_TRUE(User.Mode().IsStarted && !User.Mode().IsConfigured);

  // Only now is there somebody to answer, so the lease has to come from an attempt that is still
  // under way.
  mWire->ConnectToGateway();
  RunFor(5s);
  EXPECT_EQ(ToHostOrder(User.Mode().ConfigData.StationAddress), kLeased);
  EXPECT_SUCCESS(User.Send(Ip4(10, 0, 2, 2)));
  EXPECT_EQ(Routes(), (Numbers{0x0A000200, kStationMask, 0, 0, 0, Ip4(10, 0, 2, 2)}));
  EXPECT_EQ(Get(kDnsItem).size(), 1);
  // The policy, now 1 for DHCP, is all that is stored. The leased address and its server are not.
  EXPECT_EQ(StoredVariable(), FromHex("0100 10000000 04000000 01000000 01000000"));
  // The DHCP child is gone once the lease has been taken over.
  EXPECT_EQ(Find<EFI_DHCP4_PROTOCOL>(), nullptr);
}

// Asking for DHCP again before it has brought an address leaves the consumers waiting for that address.
TEST_F(BareNetherd, DhcpAskedForAgainStillServesThoseWhoWait) {
  Consumer& User = NewConsumer();
  EXPECT_EQ(User.Configure(kUsual), EFI_NO_MAPPING);
  // Nobody answers for 70 seconds, so the consumer is still waiting when DHCP is asked for anew.
  RunFor(70s);
  ASSERT_SUCCESS(SetConfigPolicy(Nic(), Ip4Config2PolicyDhcp));
  EXPECT_FALSE(Sent().empty());

  mWire->ConnectToGateway();
  // The second request comes just after the first, before an address has arrived, and the waiting
  // consumer must not be forgotten over it.
  ASSERT_SUCCESS(SetConfigPolicy(Nic(), Ip4Config2PolicyDhcp));
  RunFor(5s);
  EXPECT_EQ(Address(), kLeased);
  EXPECT_TRUE(User.Mode().IsConfigured);
  EXPECT_SUCCESS(User.Send(Ip4(10, 0, 2, 2)));
}

TEST_F(BareNetherd, DhcpRunsAgainAtStartAndWhenTheCableReturns) {
  ASSERT_SUCCESS(SetConfigPolicy(Nic(), Ip4Config2PolicyDhcp));
  Restart();
  PowerUp();
  RunFor(70s);
  // Without an answer DHCP sends four messages and then gives up.
  EXPECT_EQ(Sent().size(), 4);
  EXPECT_EQ(Address(), 0);

  mWire->ConnectToGateway();
  // The first round begins after DHCP gave up and the second with a lease in hand. Both times the
  // returning cable starts it afresh, with two messages sent.
  for (int Round = 0; Round < 2; ++Round) {
    mWire->SetMedia(false);
    RunFor(1s);
    // The cable stays out for a second so that its loss is noticed. Without that there would be no
    // return to act on.
    mWire->SetMedia(true);
    RunFor(500ms);
    EXPECT_EQ(Sent().size(), 2);
    EXPECT_EQ(Address(), kLeased);
  }
  EXPECT_SUCCESS(SetConfigPolicy(Nic(), Ip4Config2PolicyDhcp));
  // With an address in force, asking for the same policy sends nothing.
  EXPECT_TRUE(Sent().empty());
}

TEST_F(BareNetherd, DhcpWaitsForItsServiceAndEndsWithItsPolicy) {
  auto* const Service = Find<EFI_DHCP4_SERVICE_BINDING_PROTOCOL>(Nic());
  // With the service taken away the policy is still accepted, but nothing can be sent.
  ASSERT_SUCCESS(gBS->UninstallProtocolInterface(Nic(), &Service->Guid, Service));
  ASSERT_SUCCESS(SetConfigPolicy(Nic(), Ip4Config2PolicyDhcp));
  EXPECT_TRUE(Sent().empty());
  Install<EFI_DHCP4_SERVICE_BINDING_PROTOCOL>(Service, Nic());
  // Installing the service is enough to send the first message, with no time passing in between.
  EXPECT_EQ(Sent().size(), 1);

  ASSERT_SUCCESS(SetConfigPolicy(Nic(), Ip4Config2PolicyStatic));
  // This is as long as DHCP went on unanswered in the test before, so a retry left over from the
  // old policy would show.
  RunFor(70s);
  EXPECT_TRUE(Sent().empty());
}

constexpr EFI_GUID kFormSet = "9B942747-154E-4D29-A436-BF7100C8B53B"_guid;
constexpr CHAR16 kStore[] = u"IP4_CONFIG2_IFR_NVDATA";

// The form's storage byte for byte, exchanged as one block, so the order and sizes of the fields
// must match the form. Sixteen characters hold the longest address, 15, and its terminator.
struct FormData {
  UINT8 Configure, Dhcp;
  CHAR16 Address[16], Mask[16], Gateway[16], Dns[255];
};

// Plays the browser too, holding what the user has typed.
struct Form : BareNetherd, EFI_FORM_BROWSER2_PROTOCOL {
  Form() : EFI_FORM_BROWSER2_PROTOCOL{.BrowserCallback = Method<&Form::HandOver>} {
    LocateHiiServices();
    Install<EFI_FORM_BROWSER2_PROTOCOL>(this);
  }

  Text ToConfig() const {
    // The request covers the whole block, so the string carries every field and not just those
    // that were changed.
    const Text Request = *WholeBlockRequest(Header, sizeof(Typed));
    CHAR16* Config = nullptr;
    const CHAR16* Progress = nullptr;
    gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Request.CStr(), BytesOf(Typed).data(), sizeof(Typed), &Config,
                                     &Progress);
    return Text::Adopt(Config);
  }

  EFI_STATUS HandOver(UINTN* Size, CHAR16* Data, BOOLEAN, const EFI_GUID*, const CHAR16*) {
    // The driver gets the settings without the header and the separator after it, which is the +
    // 1.
    return AnswerSized(ToConfig().Erase(0, Header.size() + 1).BytesWithTerminator(), Size, Data);
  }

  FormData Extract() {
    const CHAR16* Progress = nullptr;
    Owned<CHAR16> Results;
    EXPECT_SUCCESS(Access->ExtractConfig(Access, Header.CStr(), &Progress, Results.Out()));
    // Progress at the end of the request means that all of it was understood. The header alone
    // asks for the whole storage.
    EXPECT_EQ(Progress, Header.end());
    // Zeroed first, because the tests compare the whole struct, with the bytes behind each text.
    FormData Data{};
    UINTN Size = sizeof(Data);
    EXPECT_SUCCESS(
        gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Results.Get(), BytesOf(Data).data(), &Size, &Progress));
    return Data;
  }

  // A pop-up is acknowledged, and its text kept.
  EFI_STATUS Change(EFI_QUESTION_ID Question) {
    // The pop-up is read off the screen, so the text of an earlier one has to be gone.
    gST->ConOut->ClearScreen(gST->ConOut);
    // The callback runs as a program of its own, because it waits for a key while a pop-up is
    // open.
    Start([=, this] { return Access->Callback(Access, EFI_BROWSER_ACTION_CHANGED, Question, 0, nullptr, &Request); });
    const std::string Row = Term().Row(12);
    // The messages run from "I" to "!", and these two cut the text out of the row. A callback that
    // has already ended showed no pop-up.
    Popup = IsRunning() ? Row.substr(Row.find('I'), Row.find('!') - Row.find('I') + 1) : "";
    if (IsRunning())
      Type("\n");
    return Finish();
  }

  EFI_HII_CONFIG_ACCESS_PROTOCOL* const Access = Find<EFI_HII_CONFIG_ACCESS_PROTOCOL>();
  const Text Header = *BuildConfigHeader(kFormSet, kStore);
  FormData Typed{};
  EFI_BROWSER_ACTION_REQUEST Request = 0;
  std::string Popup;
};

constexpr EFI_QUESTION_ID kSave = 262;

TEST_F(Form, SavesAndShowsStaticSettings) {
  EXPECT_EQ(Extract().Configure, 0);
  // Configure is 0, so saving succeeds and sets nothing, whatever the other fields say.
  Typed = {0, 0, u"10.0.0.2", u"255.255.255.", u"10.0.0.1", u" 8.8.4.4  1.1.1.1"};
  EXPECT_SUCCESS(Change(kSave));
  EXPECT_EQ(Address(), 0);

  Typed.Configure = 1;
  EXPECT_SUCCESS(Change(kSave));
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_SUBMIT);
  EXPECT_EQ(Routes(), kRoutesWithGateway);
  // The texts come back tidied: the empty last part of the mask is shown as 0, and the servers
  // have one space between them.
  const FormData Shown = Extract(), Expected{1, 0, u"10.0.0.2", u"255.255.255.0", u"10.0.0.1", u"8.8.4.4 1.1.1.1"};
  EXPECT_TRUE(SameBytes(BytesOf(Shown), BytesOf(Expected)));

  ASSERT_SUCCESS(Set(kDnsItem, Numbers(20, Ip4(100, 100, 100, 100))));
  std::u16string AsFarAsFits;
  // Fifteen addresses of 15 characters with a space each make 240, and the mark makes 243. A
  // sixteenth would take the text past the 255 characters of the field.
  for (int Shown = 0; Shown < 15; ++Shown)
    AsFarAsFits += u"100.100.100.100 ";
  EXPECT_EQ(TextView(Extract().Dns), AsFarAsFits + u"...");
  EXPECT_EQ(LookupHiiString(ListHiiHandles()->back(), 3)->View(), u"Configure network parameters. (MAC:525400123456)");
}

TEST_F(Form, RoutesDhcp) {
  mWire->ConnectToGateway();
  Typed = {1, 1};
  const CHAR16* Progress = nullptr;
  // A header for some other storage is not taken.
  EXPECT_EQ(Access->RouteConfig(Access, DUMMY_CONFIG_HEADER.data(), &Progress), EFI_NOT_FOUND);
  EXPECT_SUCCESS(Access->RouteConfig(Access, ToConfig().CStr(), &Progress));
  RunFor(1s);
  const FormData Shown = Extract();
  // Under DHCP the address texts stay empty, so the form shows just the two switches that were
  // set.
  EXPECT_TRUE(SameBytes(BytesOf(Shown), BytesOf(Typed)));
}

TEST_F(Form, PointsOutBadTexts) {
  const struct {
    EFI_QUESTION_ID Question;
    FormData Data;
    const char* Popup;
  } Cases[] = {
      {258, {.Address = u"192.168.1.300"}, "Invalid IP address!"},
      {258, {.Address = u"1.2.3.4.5"}, "Invalid IP address!"},
      {258, {.Address = u"0.0.0.0"}, "Invalid IP address!"},
      {259, {.Mask = u"255.0.255.0"}, "Invalid Subnet Mask!"},
      {260, {.Gateway = u"255.255.255.255"}, "Invalid Gateway!"},
      {260, {.Gateway = u"100.100.100"}, "Invalid Gateway!"},
      {261, {.Dns = u"1.1.1.18446744073709551617"}, "Invalid Dns Server!"},
      {261, {.Dns = u"1.1.1.1 0.0.0.0"}, "Invalid Dns Server!"},
      {kSave, {1, 0, u"10.0.0.255", u"255.255.255.0", u"10.0.0.1"}, "Invalid IP address!"},
      {kSave, {1, 0, u"10.0.0.2", u"255.255.255.0", u"10.0.0.255"}, "Invalid Gateway!"},
      {kSave, {1, 0, u"10.0.0.2", u"255.255.255.0", u"10.0.0.1", u"0.0.0.0"}, "Invalid Dns Server!"},
  };
  for (const auto& Case : Cases) {
    Typed = Case.Data;
    EXPECT_EQ(Change(Case.Question), EFI_INVALID_PARAMETER) << &Case - Cases;
    EXPECT_EQ(Popup, Case.Popup);
  }
  // This covers the saves as well: a good address is not set when the gateway or the server beside
  // it is refused.
  EXPECT_EQ(Address(), 0);

  // A server text that holds no address is pointed out too, but here the save goes through and the
  // address is set.
  Typed = {1, 0, u"10.0.0.2", u"255.255.255.0", u"10.0.0.1", u"nameserver"};
  EXPECT_SUCCESS(Change(kSave));
  EXPECT_EQ(Popup, "Invalid Dns Server!");
  EXPECT_EQ(Address(), kStation);
}

// The form as its user has it, in the browser.
struct FormByKeys : BareNetherd {
  FormByKeys() {
    LocateHiiServices();
    // The form's packages are the last in the list at this point. They are looked up before the
    // two drivers start, which might add lists of their own.
    Packages = ListHiiHandles()->back();
    StartDriver("FormBrowser");
    StartDriver("Formwright");
  }

  EFI_HII_HANDLE Packages = nullptr;
  FormPilot User{*this};
};

TEST_F(FormByKeys, SetsAStaticAddressAndThenDhcp) {
  User.Send(Packages);
  EXPECT_EQ(User.Title(), "IPv4 Network Configuration");
  // Both items stay hidden until the interface is marked as configured.
  EXPECT_FALSE(User.Shows("Enable DHCP") || User.Shows("Local IP Address"));

  User.Select("Configured");
  User.EnterText("Local IP Address", "10.0.0.300");
  EXPECT_TRUE(User.Shows("Invalid IP address!"));
  // The pop-up has to be closed before the keys reach the form again.
  Type("\n");
  EXPECT_FALSE(User.Shows("Invalid IP address!"));
  User.EnterText("Local IP Address", "10.0.0.2");
  User.EnterText("Local NetMask", "255.255.255.0");
  User.EnterText("Local Gateway", "10.0.0.1");
  User.Select("Save Changes and Exit");
  // Leaving by this item ends the form, and the address is in force by then.
  ASSERT_FALSE(IsRunning());
  EXPECT_TRUE(AnswersPing(kStation, Ip4(172, 16, 0, 1)));

  User.Send(Packages);
  EXPECT_EQ(User.Value("Local Gateway"), "10.0.0.1");
  User.Select("Enable DHCP");
  EXPECT_FALSE(User.Shows("Local IP Address"));
  User.Save();
  User.Leave();
  // The policy is 1 as the machine reads it, shown here in network order.
  EXPECT_EQ(Get(kPolicyItem), Numbers{0x01000000});
}

// A list that does not fit its field is marked as going on, and what the user leaves as it was stays as it was:
// the servers beyond the field, and the addresses and gateways behind the first, which the form does not show.
TEST_F(FormByKeys, LeavesWhatItCannotShowAsItWas) {
  const Numbers Addresses{kStation, kStationMask, kStation + 1, kStationMask};
  const Numbers Gateways{kNeighbour, Ip4(10, 0, 0, 4)};
  Numbers Servers;
  // Twenty servers, numbered so that the cut shows. The field has room for fifteen, 100 to 114,
  // before its mark.
  for (UINT8 Last = 100; Last < 120; ++Last)
    Servers.push_back(Ip4(100, 100, 100, Last));
  ASSERT_SUCCESS(Set(kAddressItem, Addresses));
  ASSERT_SUCCESS(Set(kGatewayItem, Gateways));
  ASSERT_SUCCESS(Set(kDnsItem, Servers));

  User.Send(Packages);
  User.Highlight("Local DNS Servers");
  EXPECT_TRUE(User.Shows("100.100.100.114 ..."));
  EXPECT_FALSE(User.Shows("100.100.100.115"));
  User.Select("Save Changes and Exit");
  ASSERT_FALSE(IsRunning());
  EXPECT_EQ(Get(kAddressItem), Addresses);
  EXPECT_EQ(Get(kGatewayItem), Gateways);
  // Both gateways have a default route, the one set last in front.
  EXPECT_EQ(Routes(), (Numbers{0x0A000000, kStationMask, 0, 0, 0, Ip4(10, 0, 0, 4), 0, 0, kNeighbour}));
  EXPECT_EQ(Get(kDnsItem), Servers);

  // An edit that keeps the mark is refused; one that takes it away gives the list typed.
  User.Send(Packages);
  User.Highlight("Local DNS Servers");
  // The text typed goes behind the mark, so the field still says that the list goes on and cannot
  // be taken as complete.
  Type(Key::Enter + " 1.1.1.1" + Key::Enter);
  EXPECT_TRUE(User.Shows("Invalid Dns Server!"));
  Type(Key::Enter);
  User.Select("Save Changes and Exit");
  ASSERT_FALSE(IsRunning());
  // After the refused edit the field counts as untouched, so saving keeps all twenty servers.
  EXPECT_EQ(Get(kDnsItem), Servers);
  User.Send(Packages);
  User.EnterText("Local DNS Servers", "1.1.1.1");
  User.Select("Save Changes and Exit");
  // The list typed replaces the whole old one, the servers that were not shown included, while the
  // gateways stay as they were.
  EXPECT_EQ(Get(kDnsItem), Numbers{Ip4(1, 1, 1, 1)});
  EXPECT_EQ(Get(kGatewayItem), Gateways);
}
}  // namespace
