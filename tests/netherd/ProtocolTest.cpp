// The IPv4 protocol as its consumers see it: configuring, tokens, filters, raw mode, options, routes and groups.
#include "tests/netherd/NetherdTest.h"

namespace {

// This host lies outside the station's subnet, so a datagram for it needs a route; the three
// routers share the 10.0.0 subnet and can serve as gateways.
constexpr UINT32 kFarHost = Ip4(172, 16, 1, 5);
constexpr UINT32 kRouterA = Ip4(10, 0, 0, 10), kRouterB = Ip4(10, 0, 0, 11), kRouterC = Ip4(10, 0, 0, 12);
constexpr UINT32 kGroup = Ip4(239, 1, 1, 1);
// Option type 0x94 has its top bit set, which marks an option that must be copied into every
// fragment; the length byte 4 covers the whole option.
const Octets kRouterAlert{0x94, 4, 0, 0};

using Config = EFI_IP4_CONFIG_DATA;

// The type_identity_t keeps Value out of template deduction, so Field comes from the member
// pointer alone. A plain 9 then converts to the type of TimeToLive instead of clashing with it.
// Base is taken by value, so kUsual itself stays as it is.
template <class Field>
Config With(Field Config::* Member, std::type_identity_t<Field> Value, Config Base = kUsual) {
  Base.*Member = Value;
  return Base;
}

// Fields that are not named here become zero, so such an instance accepts no broadcasts, foreign
// protocols or ICMP errors.
Config At(UINT32 Address, UINT32 Mask = kStationMask) {
  return {
      .DefaultProtocol = kTestProtocol, .StationAddress = ToIpv4Address(Address), .SubnetMask = ToIpv4Address(Mask)};
}

// Cuts off the 14 bytes of Ethernet header, leaving the IPv4 header, options and payload for
// comparison.
Octets Bare(const TestDatagram& Datagram) {
  const Frame Whole = Datagram.ToFrame();
  return {Whole.begin() + 14, Whole.end()};
}

TEST_F(Netherd, ConfiguringAnInstance) {
  Consumer& User = NewConsumer();
  EXPECT_EQ(User.Send(kNeighbour), EFI_NOT_STARTED);
  EXPECT_EQ(User.Ip->Poll(User.Ip), EFI_NOT_STARTED);
  // In turn: an address without a mask, a mask with a hole in it, a multicast address, and the
  // broadcast address of the station's own subnet.
  for (const Config& Bad :
       {At(kStation, 0), At(kStation, Ip4(255, 0, 255, 0)), At(Ip4(224, 0, 0, 9)), At(Ip4(10, 0, 0, 255))})
    EXPECT_EQ(User.Configure(Bad), EFI_INVALID_PARAMETER);

  const UINT32 Second = Ip4(10, 0, 0, 3);
  ASSERT_SUCCESS(User.Configure(At(Second)));
  EXPECT_EQ(User.Configure(At(kStation)), EFI_ALREADY_STARTED);
  EXPECT_EQ(User.Configure(kUsual), EFI_ALREADY_STARTED);
  // The next Configure keeps the address and changes the time to live, so it is accepted while the
  // instance is running. It still aborts the receive that is pending here.
  const TestToken& Waiting = User.Listen();
  ASSERT_SUCCESS(User.Configure(With(&Config::TimeToLive, 9, At(Second))));
  EXPECT_EQ(Waiting.Outcome(), EFI_ABORTED);
  ASSERT_SUCCESS(User.Send(kNeighbour));
  const TestDatagram Out = SentOne();
  EXPECT_EQ(Out.Source, Second);
  EXPECT_EQ(Out.TimeToLive, 9);

  const EFI_IP4_MODE_DATA Mode = User.Mode();
  EXPECT_TRUE(Mode.IsStarted && Mode.IsConfigured);
  ASSERT_EQ(Mode.IcmpTypeCount, 23);
  EXPECT_EQ(Mode.IcmpTypeList[13].Code, 12);
  EXPECT_EQ(Mode.IcmpTypeList[22].Type, 12);

  // Null data resets the instance, after which an address of zero with a mask of zero is accepted.
  // Without an address a unicast fails with EFI_NO_MAPPING, but the limited broadcast still goes
  // out.
  ASSERT_SUCCESS(User.Ip->Configure(User.Ip, nullptr));
  ASSERT_SUCCESS(User.Configure(At(0, 0)));
  EXPECT_EQ(User.Send(kNeighbour), EFI_NO_MAPPING);
  EXPECT_SUCCESS(User.Send(kIp4Broadcast));
}

// Each case breaks one precondition. The refusal has to come back from Transmit itself, with the
// token left unsignalled and nothing put on the wire.
TEST_F(Netherd, RefusedTransmits) {
  using Data = EFI_IP4_TRANSMIT_DATA;
  // These are static so that the captureless lambdas below can take their addresses; a lambda with
  // captures would not convert to the plain function pointer in Spoil.
  static constexpr EFI_IP4_OVERRIDE_DATA kFromGroup{.SourceAddress{224, 0, 0, 5}},
      kFromAll{.SourceAddress{10, 0, 0, 255}}, kViaStranger{.GatewayAddress{10, 0, 1, 1}},
      kUnsplit{.DoNotFragment = TRUE};
  const struct {
    // The limit is the 16-bit total length: 65,512 bytes, a 20-byte header and one option byte
    // padded to 4 make 65,536, one too many. In the same way 1477 + 20 + 4 = 1501 exceeds a
    // 1500-byte frame, which matters once fragmenting is forbidden.
    size_t Size;
    // A header has room for 40 bytes of options, so 41 are refused. So are an option of type 7
    // that ends before its length byte, and a source route whose pointer 8 is already past its
    // single address.
    Octets Options;
    // Runs after Carry has filled in the token, so it can make one field contradict the rest; null
    // leaves the token as it was.
    void (*Spoil)(Data&);
    EFI_STATUS Status;
  } Cases[] = {
      {0, {}, nullptr, EFI_INVALID_PARAMETER},
      {65'536, {}, nullptr, EFI_BAD_BUFFER_SIZE},
      {65'512, {1}, nullptr, EFI_BAD_BUFFER_SIZE},
      {8, {}, [](Data& Tx) { Tx.TotalDataLength = 9; }, EFI_INVALID_PARAMETER},
      {8, {}, [](Data& Tx) { Tx.OptionsLength = 4; }, EFI_INVALID_PARAMETER},
      {8, Octets(41, 1), nullptr, EFI_INVALID_PARAMETER},
      {8, {1, 1, 7}, nullptr, EFI_INVALID_PARAMETER},
      {8, {0x83, 7, 8, 10, 0, 0, 1}, nullptr, EFI_INVALID_PARAMETER},
      {8, {}, [](Data& Tx) { Tx.OverrideData = &kFromGroup; }, EFI_INVALID_PARAMETER},
      {8, {}, [](Data& Tx) { Tx.OverrideData = &kFromAll; }, EFI_INVALID_PARAMETER},
      {8, {}, [](Data& Tx) { Tx.OverrideData = &kViaStranger; }, EFI_INVALID_PARAMETER},
      {1477, {1}, [](Data& Tx) { Tx.OverrideData = &kUnsplit; }, EFI_BAD_BUFFER_SIZE},
      {8, {}, [](Data& Tx) { Tx.DestinationAddress = ToIpv4Address(kFarHost); }, EFI_NOT_FOUND},
  };
  Consumer& User = Open();
  for (const auto& Case : Cases) {
    TestToken& Token = User.NewToken().Carry(kNeighbour, Pattern(Case.Size), Case.Options);
    if (Case.Spoil != nullptr)
      Case.Spoil(Token.Tx);
    EXPECT_EQ(User.Transmit(Token), Case.Status) << &Case - Cases;
    EXPECT_EQ(Token.Signals, 0);
  }
  EXPECT_TRUE(Sent().empty());
}

// The datagram is built to fill the frame exactly: 1472 bytes of data, a 20-byte header and 7
// bytes of options padded to 8 make 1500. One byte more could not leave, as the override forbids
// fragmenting.
TEST_F(Netherd, OverridesReachTheWire) {
  const EFI_IP4_OVERRIDE_DATA Override{{10, 0, 0, 77}, ToIpv4Address(kRouterA), 17, 0x10, 5, TRUE};
  Consumer& User = Open();
  TestToken& Token = User.NewToken().Carry(kFarHost, Pattern(1472), {0x83, 7, 4, 10, 0, 0, 1});
  Token.Tx.OverrideData = &Override;
  ASSERT_SUCCESS(User.Transmit(Token));
  EXPECT_SUCCESS(Token.Outcome());

  const TestDatagram Out = SentOne();
  // The identification is copied from the datagram that was sent, since the test has no value of
  // its own to expect. The trailing zero in the options is the padding to a multiple of 4.
  const TestDatagram Expected{
      Ip4(10, 0, 0, 77), kFarHost, 17, 0x10, 5, Out.Id, TestDatagram::kDontFragment, {0x83, 7, 4, 10, 0, 0, 1, 0},
      Pattern(1472)};
  EXPECT_EQ(Bare(Out), Bare(Expected));
  EXPECT_EQ(Out.NextHop, kRouterA);
}

TEST_F(Netherd, FragmentsLeaveLastFirstWithTheOptionsThatAreCopied) {
  Consumer& User = Open();
  // 1480 bytes and the 20-byte header fill the 1500-byte frame exactly, so this one must leave
  // unfragmented, with no flag or offset set.
  ASSERT_SUCCESS(User.Send(kNeighbour, Pattern(1480)));
  const TestDatagram Whole = SentOne();
  EXPECT_EQ(Whole.Fragment, 0);

  // With 12 bytes of options, 1464 bytes of data fit a frame.
  const Octets Options{7, 7, 4, 0, 0, 0, 0, 0x94, 4, 0, 0, 0};
  // 1500 - 20 - 12 leaves 1468, rounded down to 1464 because fragment offsets count units of 8
  // bytes. The 4000 bytes thus split at 1464 and 2928, and the last piece holds 1072.
  ASSERT_SUCCESS(User.Send(kNeighbour, Pattern(4000), Options));
  const std::vector<TestDatagram> Pieces = Sent();
  ASSERT_EQ(Pieces.size(), 3);
  for (size_t Index = 0; Index < 3; ++Index) {
    // The last piece comes first: Index 0 starts at 2928, Index 1 at 1464 and Index 2 at 0.
    const size_t Start = 1464 * (2 - Index);
    const TestDatagram Expected =
        TestDatagram{.Payload = Pattern(4000)}.Piece(Start, std::min<size_t>(Start + 1464, 4000));
    EXPECT_EQ(Pieces[Index].Payload, Expected.Payload);
    EXPECT_EQ(Pieces[Index].Fragment, Expected.Fragment);
    // Type 7 lacks the copy bit, so the record-route option stays in the first fragment, and the
    // later ones carry the router alert alone.
    EXPECT_EQ(Pieces[Index].Options, Start == 0 ? Options : kRouterAlert);
    // The fragments share one identification, the successor of the previous datagram's. The cast
    // makes 65,535 be followed by 0, as the sum is computed as an int.
    EXPECT_EQ(Pieces[Index].Id, static_cast<UINT16>(Whole.Id + 1));
  }
}

TEST_F(Netherd, TransmitsThatWaitForArp) {
  Consumer& User = Open(With(&Config::TransmitTimeout, MAX_UINT32));
  TestToken& Kept = User.NewToken().Carry(kSilentHost, {1});
  TestToken& Cancelled = User.NewToken().Carry(kSilentHost, Pattern(3000));
  ASSERT_SUCCESS(User.Transmit(Kept));
  ASSERT_SUCCESS(User.Transmit(Cancelled));
  // A token that is still pending may not be queued a second time.
  EXPECT_EQ(User.Transmit(Kept), EFI_ACCESS_DENIED);
  // Both datagrams wait for the same address, so a single request goes out for the two of them and
  // no data leaves yet.
  EXPECT_EQ(mWire->TakeSent().size(), 1);

  EXPECT_SUCCESS(User.Ip->Cancel(User.Ip, &Cancelled));
  EXPECT_EQ(Cancelled.Outcome(), EFI_ABORTED);
  // Cancelling has already signalled the token and let go of it, so a second attempt finds
  // nothing.
  EXPECT_EQ(User.Ip->Cancel(User.Ip, &Cancelled), EFI_NOT_FOUND);

  // The time-out belongs to the instance: this one's token is aborted while Kept, waiting for the
  // same silent host, goes on until address resolution gives up and reports EFI_NO_MAPPING.
  Consumer& Hasty = Open(With(&Config::TransmitTimeout, 1));
  EXPECT_EQ(Hasty.Send(kSilentHost), EFI_NOT_READY);
  RunFor(1100ms);
  EXPECT_EQ(Hasty.Tokens.back().Outcome(), EFI_ABORTED);
  EXPECT_EQ(Kept.Signals, 0);
  RunFor(3s);
  EXPECT_EQ(Kept.Outcome(), EFI_NO_MAPPING);
  // Both tokens have an outcome by now, so a sum of 2 means that each was signalled exactly once.
  EXPECT_EQ(Kept.Signals + Cancelled.Signals, 2);

  // A broadcast needs no address resolution, so the missing link is what makes this send fail.
  mWire->SetMedia(false);
  EXPECT_EQ(User.Send(kIp4Broadcast), EFI_NO_MEDIA);
}

// Makes the first allocation fail, then the second, and so on until a transmit gets through, so
// that each point of failure on the way is visited.
TEST_F(Netherd, AFailedTransmitIsEitherRefusedOrSignalled) {
  Consumer& User = Open();
  // One ordinary send first, so that the neighbour has already been reached before allocations
  // start to fail.
  ASSERT_SUCCESS(User.Send(kNeighbour));
  for (UINT64 Nth = 1;; ++Nth) {
    // Discards what earlier attempts sent, so the final count covers the successful attempt alone:
    // 1480 + 1480 + 1040 bytes, three fragments.
    Sent();
    TestToken& Token = User.NewToken().Carry(kNeighbour, Pattern(4000));
    FailAllocation(Nth);
    const EFI_STATUS Status = User.Transmit(Token);
    // Allocations have to work again before the checks, which may allocate too.
    FailAllocation(0);
    // The comparison yields 0 or 1: a refused token is never signalled, an accepted one exactly
    // once. An accepted token may still end in an error, and then the loop goes on.
    ASSERT_EQ(Token.Signals, Status == EFI_SUCCESS) << Nth;
    if (Token.Outcome() == EFI_SUCCESS)
      break;
  }
  EXPECT_EQ(Sent().size(), 3);
}

TEST_F(Netherd, EachReceiverGetsACopyOfItsOwn) {
  Consumer& First = Open();
  Consumer& Second = Open();
  TestToken& Early = First.Listen();
  // A different token with the same event counts as already queued.
  EFI_IP4_COMPLETION_TOKEN Twin{.Event = Early.Event};
  EXPECT_EQ(First.Ip->Receive(First.Ip, &Twin), EFI_ACCESS_DENIED);

  const TestDatagram In{.Options = kRouterAlert, .Payload = {1, 2, 3}};
  Frame Padded = In.ToFrame();
  // The frame has 14 + 24 + 3 = 41 bytes; filling it up to 60 adds trailing bytes that must not
  // show up as payload, so the length has to come from the IPv4 header.
  Padded.resize(60);
  mWire->Inject(Padded);
  ASSERT_SUCCESS(Early.Outcome());
  const EFI_IP4_RECEIVE_DATA& Got = *Early.Packet.RxData;
  ASSERT_EQ(Got.HeaderLength, 24);
  EXPECT_EQ(PlatMemCompare(Got.Header, Bare(In).data(), 24), 0);
  EXPECT_EQ(AddressesIn(Got.Options, Got.OptionsLength), Numbers{0x94040000});
  *static_cast<UINT8*>(Got.FragmentTable[0].FragmentBuffer) = 9;
  // First has just overwritten its own first byte with 9; Second must still read 1.
  EXPECT_EQ(Second.Drain(), (std::vector<Octets>{{1, 2, 3}}));

  // Received data outlives the child it was delivered to: the token's buffers stay readable until
  // they are consumed below.
  ASSERT_SUCCESS(
      DestroyChildThroughServiceBinding(Nic(), gImageHandle, EFI_IP4_PROTOCOL::ServiceBindingGuid, First.Handle));
  EXPECT_EQ(Early.Consume(), (Octets{9, 2, 3}));
}

TEST_F(Netherd, ReceiveFilters) {
  // An ICMP destination-unreachable message that quotes a datagram of the given protocol; the
  // quote decides whose error it is.
  const auto Error = [](UINT8 About) { return ControlMessage(3, 1, 0, Bare({.Protocol = About})); };
  const TestDatagram Arrivals[] = {
      {.Payload = {0}},
      {.Protocol = 17, .Payload = {1}},
      {.Destination = Ip4(10, 0, 0, 255), .Payload = {2}},
      {.Destination = kIp4Broadcast, .Payload = {3}},
      {.Destination = Ip4(10, 0, 0, 50), .Payload = {4}},
      {.Destination = kGroup, .Payload = {5}},
      {.Protocol = 1, .Payload = Error(kTestProtocol)},
      {.Protocol = 1, .Payload = Error(17)},
      {.Protocol = 1, .Payload = ControlMessage(13, 0, 0)},
      // Nobody gets these: a timestamp reply, an error without a whole quote, a wrong checksum, another host's echo.
      {.Protocol = 1, .Payload = ControlMessage(14, 0, 0)},
      {.Protocol = 1, .Payload = ControlMessage(3, 1, 0, Pattern(19))},
      {.Protocol = 1, .Payload = {0, 0, 1, 1, 0, 0, 0, 0}},
      {.Destination = Ip4(10, 0, 0, 50), .Protocol = 1, .Payload = ControlMessage(8, 0, 0)},
  };
  Consumer& Member = Open();
  ASSERT_SUCCESS(Member.Group(true, kGroup));
  const struct {
    Consumer& User;
    // Indices into Arrivals. Accepting any protocol brings 1 and 8 but not the errors 6 and 7,
    // which have a switch of their own; that switch brings 6, whose quote has the instance's
    // protocol, and not 7. A receive time-out of MAX_UINT32 brings nothing at all.
    Numbers Gets;
  } Cases[] = {
      {Open(), {0}},
      {Member, {0, 5}},
      {Open(With(&Config::AcceptAnyProtocol, TRUE)), {0, 1, 8}},
      {Open(With(&Config::AcceptBroadcast, TRUE)), {0, 2, 3}},
      {Open(With(&Config::AcceptIcmpErrors, TRUE)), {0, 6}},
      {Open(With(&Config::DefaultProtocol, 1)), {6, 7, 8}},
      {Open(With(&Config::AcceptPromiscuous, TRUE)), {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {Open(With(&Config::ReceiveTimeout, MAX_UINT32)), {}},
      {Open(At(Ip4(10, 0, 0, 3))), {}},
  };
  // Clears away what opening the instances and joining the group sent, so that the check after the
  // loop sees replies to the arrivals alone.
  Sent();
  for (const TestDatagram& In : Arrivals)
    Arrive(In);
  EXPECT_TRUE(Sent().empty());
  for (const auto& Case : Cases) {
    std::vector<Octets> Expected;
    for (const UINT32 Index : Case.Gets)
      Expected.push_back(Arrivals[Index].Payload);
    EXPECT_EQ(Case.User.Drain(), Expected) << &Case - Cases;
  }
  // Drain has compared payloads only; this checks that the token itself reports an ICMP error.
  Arrive(Arrivals[6]);
  EXPECT_EQ(Cases[4].User.Listen().Outcome(), EFI_ICMP_ERROR);
}

TEST_F(Netherd, DatagramsWaitOnlyAsLongAsAsked) {
  Consumer& Hasty = Open(With(&Config::ReceiveTimeout, 1));
  // One below the value that shuts off reception, and so the longest real time-out.
  Consumer& Patient = Open(With(&Config::ReceiveTimeout, MAX_UINT32 - 1));
  Arrive({.Payload = {1}});
  RunFor(1100ms);
  EXPECT_EQ(Hasty.Drain().size(), 0);
  EXPECT_EQ(Patient.Drain().size(), 1);

  // The longest time-out is neither wrapped to nothing nor to none at all.
  Arrive({.Payload = {1}});
  SetPatience(2h);
  // The time-out counts microseconds, and 4,294,967,294 of them are just under 4295 seconds.
  RunFor(4296s);
  EXPECT_EQ(Patient.Drain().size(), 0);
}

TEST_F(Netherd, RawMode) {
  Consumer& Raw = Open(With(&Config::RawData, TRUE));
  Consumer& Cooked = Open();
  TestDatagram Out{Ip4(1, 2, 3, 4), kNeighbour, 17, 4, 3, 0xBEEF, TestDatagram::kDontFragment, kRouterAlert, {5, 6}};
  // Bytes 10 and 11 are the header checksum. Raw mode has to fill it in on the wire without
  // writing to the caller's buffer, as the two checks after the send show.
  Octets Unsummed = Bare(Out);
  Unsummed[10] = Unsummed[11] = 0;
  ASSERT_SUCCESS(Raw.Send(0, Unsummed));
  EXPECT_EQ(Bare(SentOne()), Bare(Out));
  EXPECT_EQ(Raw.Tokens.back().Payload, Unsummed);

  // 22 bytes end inside the header, which claims 24.
  Unsummed.resize(22);
  EXPECT_EQ(Raw.Send(0, Unsummed), EFI_INVALID_PARAMETER);
  // 24 bytes of header and 1480 of data make 1504, too many for a frame. The error depends on the
  // don't-fragment flag, but raw data is not split in either case.
  Out.Payload = Pattern(1480);
  EXPECT_EQ(Raw.Send(0, Bare(Out)), EFI_BAD_BUFFER_SIZE);
  Out.Fragment = 0;
  EXPECT_EQ(Raw.Send(0, Bare(Out)), EFI_INVALID_PARAMETER);

  const TestDatagram In{.Options = kRouterAlert, .Payload = {1, 2}};
  Arrive(In);
  EXPECT_EQ(Raw.Drain(), std::vector<Octets>{Bare(In)});
  EXPECT_EQ(Cooked.Drain(), std::vector<Octets>{In.Payload});
}

struct Routing : Netherd {
  // Learns the route from the datagram itself: sends one and takes it off the wire again, so that
  // successive probes do not mix. Zero stands for a send that failed.
  UINT32 HopTo(UINT32 Host) { return EFI_ERROR(User.Send(Host)) ? 0 : SentOne().NextHop; }

  Consumer& User = Open();
};

TEST_F(Routing, TheLongestPrefixThenTheChildsThenTheNewest) {
  ASSERT_SUCCESS(Set(kGatewayItem, {kNeighbour}));
  ASSERT_SUCCESS(User.Route(true, Ip4(172, 16, 9, 9), 16, kRouterA));
  ASSERT_SUCCESS(User.Route(true, Ip4(172, 16, 0, 0), 16, kRouterB));
  ASSERT_SUCCESS(User.Route(true, Ip4(10, 0, 0, 0), 8, kRouterC));
  ASSERT_SUCCESS(User.Route(true, 0, 0, kRouterC));
  EXPECT_EQ(User.Route(true, Ip4(172, 16, 0, 0), 16, kRouterA), EFI_ACCESS_DENIED);
  EXPECT_EQ(User.Route(true, 0, 0, kFarHost), EFI_INVALID_PARAMETER);
  // The station's own default route is listed in the table, yet a child cannot delete it.
  EXPECT_EQ(User.Route(false, 0, 0, kNeighbour), EFI_NOT_FOUND);

  const EFI_IP4_MODE_DATA Mode = User.Mode();
  // A route takes 12 bytes: subnet, mask, gateway. The table lists them in the order of
  // preference, with kRouterB ahead of kRouterA because it was added later, and the station's
  // default last.
  EXPECT_EQ(AddressesIn(Mode.RouteTable, Mode.RouteCount * 12),
            (Numbers{0x0A000000, kStationMask, 0, 0xAC100000, 0xFFFF0000, kRouterB, 0xAC100000, 0xFFFF0000, kRouterA,
                     0x0A000000, 0xFF000000, kRouterC, 0, 0, kRouterC, 0, 0, kNeighbour}));
  EXPECT_EQ(HopTo(Ip4(10, 0, 0, 7)), Ip4(10, 0, 0, 7));
  EXPECT_EQ(HopTo(Ip4(10, 0, 0, 255)), kIp4Broadcast);
  EXPECT_EQ(HopTo(kFarHost), kRouterB);
  // Deleting masks the address too, so any host inside the subnet names the route.
  ASSERT_SUCCESS(User.Route(false, kFarHost, 16, kRouterB));
  ASSERT_SUCCESS(User.Route(false, kFarHost, 16, kRouterA));
  EXPECT_EQ(HopTo(kFarHost), kRouterC);
  ASSERT_SUCCESS(User.Route(false, 0, 0, kRouterC));
  EXPECT_EQ(HopTo(kFarHost), kNeighbour);
  ASSERT_SUCCESS(Set(kGatewayItem, {kRouterA}));
  EXPECT_EQ(HopTo(kFarHost), kRouterA);
}

TEST_F(Routing, ARedirectLastsWhileItsCacheEntryDoes) {
  ASSERT_SUCCESS(Set(kGatewayItem, {kRouterA}));
  // A host redirect from From that names To as the better gateway and quotes a datagram from the
  // station to kFarHost. It counts only if From is the router now in use and To is on the
  // station's subnet.
  const auto Redirect = [&](UINT32 From, UINT32 To) {
    Arrive({.Source = From, .Protocol = 1, .Payload = ControlMessage(5, 1, To, Bare({kStation, kFarHost}))});
    return HopTo(kFarHost);
  };
  ASSERT_EQ(HopTo(kFarHost), kRouterA);
  EXPECT_EQ(Redirect(kRouterC, kRouterB), kRouterA);
  EXPECT_EQ(Redirect(kRouterA, Ip4(10, 0, 1, 1)), kRouterA);
  EXPECT_EQ(Redirect(kRouterA, kRouterB), kRouterB);

  // Adding 31 to the XOR of both addresses and undoing the XOR gives a new host that falls into
  // the same one of 31 buckets. The lambda keeps its Hash between calls, so the second crowd
  // consists of fresh hosts.
  auto CrowdItsBucket = [&, Hash = kFarHost ^ kStation](int Others) mutable {
    while (Others-- > 0)
      HopTo((Hash += 31) ^ kStation);
    return HopTo(kFarHost);
  };
  EXPECT_EQ(CrowdItsBucket(62), kRouterB);
  // With 63 newcomers the redirected entry is pushed out, and the next send falls back to the
  // configured gateway.
  EXPECT_EQ(CrowdItsBucket(63), kRouterA);
}

struct Igmp : Netherd {
  // Tenths is the longest response time in tenths of a second, so 25 means 2.5 seconds; zero marks
  // a version 1 query.
  void Hear(UINT8 Type, UINT8 Tenths, UINT32 Group) {
    Arrive({.Destination = Ip4(224, 0, 0, 1), .Protocol = 2, .Payload = ControlMessage(Type, Tenths, Group)});
  }

  // The types of the messages about the group that go out in that time.
  Octets Said(Duration Span = 0s) {
    RunFor(Span);
    Octets Types;
    for (const TestDatagram& Out : Sent()) {
      // Comparing the whole message checks its checksum as well, and passes over reports about
      // other groups.
      if (Out.Payload != ControlMessage(Out.Payload[0], 0, kGroup))
        continue;
      Types.push_back(Out.Payload[0]);
      // A leave goes to all routers, a report to the group itself.
      EXPECT_EQ(Out.Destination, Types.back() == 0x17 ? Ip4(224, 0, 0, 2) : kGroup);
      EXPECT_TRUE(Out.Protocol == 2 && Out.TimeToLive == 1 && Out.Source == kStation && Out.Options == kRouterAlert);
    }
    return Types;
  }

  Consumer& User = Open();
};

TEST_F(Igmp, Version2) {
  Consumer& Other = Open();
  EXPECT_EQ(User.Group(true, kNeighbour), EFI_INVALID_PARAMETER);
  EXPECT_EQ(User.Group(false, kGroup), EFI_NOT_FOUND);
  ASSERT_SUCCESS(User.Group(true, kGroup));
  ASSERT_SUCCESS(Other.Group(true, kGroup));
  EXPECT_EQ(User.Group(true, kGroup), EFI_ALREADY_STARTED);
  // Two members on one station cause one report at once and one repeat, due between 9.5 and 10.5
  // seconds after joining.
  EXPECT_EQ(Said(9500ms), Octets{0x16});
  EXPECT_EQ(Said(1s), Octets{0x16});

  Hear(0x11, 25, kGroup);
  // The general query allows 10 seconds but must not put off the answer already due within 2.5.
  // One report in the second second answers both, and a query for a neighbouring group adds none.
  Hear(0x11, 100, 0);
  EXPECT_EQ(Said(1s), Octets{});
  EXPECT_EQ(Said(1s), Octets{0x16});
  Hear(0x11, 5, kGroup + 1);
  EXPECT_EQ(Said(20s), Octets{});

  ASSERT_SUCCESS(User.Group(false, kGroup));
  EXPECT_EQ(Said(), Octets{});
  // Resetting the last member gives up its groups, and only then does the leave go out.
  ASSERT_SUCCESS(Other.Ip->Configure(Other.Ip, nullptr));
  EXPECT_EQ(Said(), Octets{0x17});
}

// Every host is in the all-systems group, so a general query draws no report of it (RFC 2236).
TEST_F(Igmp, TheAllSystemsGroupGoesUnreported) {
  ASSERT_SUCCESS(User.Group(true, kGroup));
  RunFor(20s);
  Sent();
  Hear(0x11, 100, 0);
  Hear(0x11, 0, 0);
  RunFor(20s);
  std::vector<UINT32> Reported;
  for (const TestDatagram& Out : Sent()) {
    // Reads the group from the message instead of using Said, which would skip a report about
    // another group.
    if (Out.Protocol == 2 && Out.Payload.size() == 8)
      Reported.push_back(Ip4(Out.Payload[4], Out.Payload[5], Out.Payload[6], Out.Payload[7]));
  }
  EXPECT_EQ(Reported, std::vector<UINT32>{kGroup});
}

TEST_F(Igmp, AnotherMembersReportSparesOursAndTheLeave) {
  // Ethernet multicast addresses carry just the low 23 bits of the group, so this one and kGroup
  // share a hardware address.
  const UINT32 SameMac = Ip4(238, 1, 1, 1);
  ASSERT_SUCCESS(User.Group(true, SameMac));
  ASSERT_SUCCESS(User.Group(true, kGroup));
  Said();
  // Another host's report cancels the repeat of ours. It also makes that host the last reporter,
  // so our leave can go unsent.
  Hear(0x16, 0, kGroup);
  EXPECT_EQ(Said(20s), Octets{});
  ASSERT_SUCCESS(User.Group(false, kGroup));
  EXPECT_EQ(Said(), Octets{});

  // Frames for kGroup still get through the shared hardware address after the leave, so the filter
  // has to compare the IPv4 group.
  Arrive({.Destination = kGroup, .Payload = {1}});
  Arrive({.Destination = SameMac, .Payload = {2}});
  EXPECT_EQ(User.Drain(), std::vector<Octets>{{2}});
}

TEST_F(Igmp, AVersion1QuerierIsRememberedFor400Seconds) {
  Hear(0x11, 0, 0);
  // The join comes 398.5 seconds after the version 1 query and is reported in version 1, with no
  // leave. The two seconds that follow cross the 400-second mark, and version 2 is back.
  RunFor(398500ms);
  ASSERT_SUCCESS(User.Group(true, kGroup));
  ASSERT_SUCCESS(User.Group(false, kGroup));
  EXPECT_EQ(Said(2s), Octets{0x12});
  ASSERT_SUCCESS(User.Group(true, kGroup));
  ASSERT_SUCCESS(User.Group(false, kGroup));
  EXPECT_EQ(Said(), (Octets{0x16, 0x17}));
}

}  // namespace
