// What arrives: bad headers and options, fragments in every order, and the IPsec hook.
#include "tests/netherd/NetherdTest.h"
#include "uefi/protocol/IpSec.h"

namespace {

const Octets kRouterAlert{0x94, 4, 0, 0};

TEST_F(Netherd, ReceptionGoesOnAfterEveryBadFrame) {
  constexpr size_t kIp = 14;
  const struct {
    Octets Options;
    void (*Spoil)(Frame&);
    bool IsTaken;
  } Cases[] = {
      {{}, [](Frame& In) { In[kIp + 10] = 1; }, false},
      {{}, [](Frame& In) { In[kIp] = 0x44; }, false},
      {{}, [](Frame& In) { In[kIp] = 0x4F; }, false},
      {{}, [](Frame& In) { In[kIp] = 0x65; }, false},
      {{}, [](Frame& In) { In[kIp + 2] = 3; }, false},
      {{}, [](Frame& In) { In[kIp + 3] = 19; }, false},
      {{}, [](Frame& In) { In[kIp + 15] = 255; }, false},
      {{}, [](Frame& In) { In.resize(kIp + 19); }, false},
      {{1, 1, 1, 0x44}, nullptr, false},
      {{1, 1, 7, 2}, nullptr, false},
      {{0x44, 0, 0, 0}, nullptr, false},
      {{0x44, 5, 0, 0}, nullptr, false},
      {{7, 7, 12, 0, 0, 0, 0, 0}, nullptr, false},
      {{0x83, 7, 4, 10, 0, 0, 1, 0}, nullptr, false},
      {{0x83, 7, 8, 10, 0, 0, 1, 0}, nullptr, true},
      {{0, 0x44, 0, 0}, nullptr, true},
      {{}, nullptr, true},
  };
  Consumer& User = Open();
  for (const auto& Case : Cases) {
    Frame In = TestDatagram{.Options = Case.Options, .Payload = {1}}.ToFrame();
    In[kIp + 10] = In[kIp + 11] = 0;  // Passes unchecked, so the fault itself is what counts.
    if (Case.Spoil != nullptr)
      Case.Spoil(In);
    mWire->Inject(In);
    EXPECT_EQ(User.Drain().size(), Case.IsTaken) << &Case - Cases;
  }
}

// None of these names a single host (RFC 1122), so nothing answers them and no child hears them, whatever way out a
// reply would have. A querier without an address of its own asks from 0.0.0.0, and is answered all the same.
TEST_F(Netherd, SourcesThatNameNoHostGoUnheard) {
  ASSERT_SUCCESS(Set(kGatewayItem, {kNeighbour}));
  Consumer& User = Open();
  // A second address, on a subnet of its own.
  Open({.DefaultProtocol = kTestProtocol,
        .StationAddress = ToIpv4Address(Ip4(172, 16, 0, 1)),
        .SubnetMask = ToIpv4Address(Ip4(255, 255, 0, 0))});
  const struct {
    UINT32 Source;
    const char* Kind;
  } Cases[] = {{kIp4Broadcast, "limited broadcast"},
               {Ip4(10, 0, 0, 255), "the subnet's broadcast"},
               {Ip4(172, 16, 255, 255), "another subnet's broadcast"},
               {Ip4(224, 0, 0, 5), "group"},
               {Ip4(127, 0, 0, 1), "loopback"},
               {Ip4(240, 0, 0, 1), "class E"},
               {0, "no address"}};
  for (const auto& [Source, Kind] : Cases) {
    Sent();
    Arrive({.Source = Source, .Protocol = 1, .Payload = ControlMessage(8, 0, 0x12340001, Pattern(33))});
    Arrive({.Source = Source, .Payload = {1}});
    EXPECT_TRUE(Sent().empty()) << Kind;
    EXPECT_TRUE(User.Drain().empty()) << Kind;
  }
  EXPECT_TRUE(AnswersPing());

  constexpr UINT32 kGroup = Ip4(239, 1, 1, 1);
  ASSERT_SUCCESS(User.Group(true, kGroup));
  RunFor(20s);
  Sent();
  Arrive({.Source = 0, .Destination = Ip4(224, 0, 0, 1), .Protocol = 2, .Payload = ControlMessage(0x11, 10, 0)});
  RunFor(1s);
  const std::vector<TestDatagram> Reports = Sent();
  ASSERT_EQ(Reports.size(), 1);
  EXPECT_EQ(Reports[0].Payload, ControlMessage(0x16, 0, kGroup));
}

TEST_F(Netherd, Reassembly) {
  const struct {
    std::vector<std::pair<size_t, size_t>> Pieces;
    bool Completes;
  } Cases[] = {
      {{{48, 60}, {24, 48}, {0, 24}}, true},
      {{{0, 24}, {0, 24}, {24, 60}}, true},
      {{{0, 8}, {0, 32}, {24, 60}}, true},
      {{{0, 0}, {0, 0}, {8, 60}, {0, 8}}, true},
      {{{8, 16}, {24, 32}, {40, 60}, {0, 48}}, true},
      {{{0, 16}, {16, 48}, {8, 32}, {48, 60}}, true},
      {{{0, 24}, {32, 60}, {32, 60}}, false},
      {{{0, 28}, {24, 60}}, false},
  };
  Consumer& User = Open();
  TestDatagram Whole{.Payload = Pattern(60)};
  for (const auto& Case : Cases) {
    ++Whole.Id;
    for (const auto& [Start, End] : Case.Pieces)
      Arrive(Whole.Piece(Start, End));
    EXPECT_EQ(User.Drain(), std::vector<Octets>(Case.Completes, Whole.Payload)) << &Case - Cases;
  }
}

TEST_F(Netherd, FragmentsThatMakeNoDatagram) {
  constexpr UINT16 kMore = TestDatagram::kMore;
  Consumer& User = Open();
  // Data beyond the end does not make up for a gap.
  for (const UINT16 Field : {kMore | 3, 2, kMore | 0})
    Arrive({.Id = 1, .Fragment = Field, .Payload = Pattern(8)});
  for (const UINT16 Field : {kMore | TestDatagram::kDontFragment, 1})
    Arrive({.Id = 2, .Fragment = Field, .Payload = Pattern(8)});
  Arrive({.Id = 3, .Fragment = kMore, .Payload = Pattern(8)});
  Arrive({.Source = kNeighbour + 4, .Id = 3, .Fragment = 1, .Payload = Pattern(8)});
  EXPECT_TRUE(User.Drain().empty());

  // The largest datagram has 65,535 bytes, with its header and the first fragment's options (RFC 791).
  const struct {
    Octets Options;
    UINT32 Size;
    bool Completes;
  } Largest[] = {{{}, 65'515, true}, {{}, 65'516, false}, {kRouterAlert, 65'511, true}, {kRouterAlert, 65'512, false}};
  for (const auto& [Options, Size, Completes] : Largest) {
    const TestDatagram Whole{.Id = static_cast<UINT16>(Size), .Options = Options, .Payload = Pattern(Size)};
    for (UINT32 Start = 0; Start < Size; Start += 1472)
      Arrive(Whole.Piece(Start, std::min(Start + 1472, Size)));
    EXPECT_EQ(User.Drain(), std::vector<Octets>(Completes, Whole.Payload)) << Size;
  }
}

TEST_F(Netherd, IncompleteDatagramsGoByAgeAndTheOldestUnderPressure) {
  Consumer& User = Open();
  const auto Half = [&](UINT16 Id, size_t Start) {
    Arrive(TestDatagram{.Id = Id, .Payload = Pattern(2960)}.Piece(Start, Start + 1480));
  };
  const auto Completes = [&](UINT16 Id) {
    Half(Id, 1480);
    return User.Drain().size() == 1;
  };
  Half(1, 0);
  Half(2, 0);
  RunFor(119500ms);
  EXPECT_TRUE(Completes(1));
  RunFor(1s);
  EXPECT_FALSE(Completes(2));

  for (UINT16 Id = 10; Id < 5000; ++Id)
    Half(Id, 0);
  EXPECT_TRUE(Completes(2500));
  EXPECT_FALSE(Completes(10));
}

// Its cipher inverts the bytes. A datagram of the protocol IP-in-IP is taken for a tunnel's.
struct IpSecDouble : EFI_IPSEC2_PROTOCOL {
  static constexpr UINT8 kEsp = 50, kTunnel = 4;

  IpSecDouble() : EFI_IPSEC2_PROTOCOL{.ProcessExt = Method<&IpSecDouble::Process>} {}

  static Octets Cipher(Octets Bytes) {
    for (UINT8& Byte : Bytes)
      Byte = ~Byte;
    return Bytes;
  }

  EFI_STATUS Process(EFI_HANDLE, UINT8, void* Head, UINT8* Protocol, void**, UINT32*, EFI_IPSEC_FRAGMENT_DATA** Table,
                     UINT32* Count, EFI_IPSEC_TRAFFIC_DIR Direction, EFI_EVENT* Recycle) {
    TRY(Verdict);
    Octets Data;
    for (const auto& [Length, Bytes] : std::span(*Table, *Count))
      Data.insert(Data.end(), static_cast<UINT8*>(Bytes), static_cast<UINT8*>(Bytes) + Length);
    Loan& Lent = Loans.emplace_back();
    Lent.Data = Cipher(Data);
    Lent.Data.resize(Lent.Data.size() + Growth);
    Lent.Table[0] = {1, Lent.Data.data()};
    Lent.Table[1] = {static_cast<UINT32>(Lent.Data.size() - 1), Lent.Data.data() + 1};
    *Table = Lent.Table;
    *Count = 2;
    *Recycle = Lent.Returned.Event;
    if (Direction == EfiIPsecInBound && *Protocol == kTunnel)
      PlatMemZero(Head, sizeof(EFI_IP4_HEADER));
    else
      *Protocol = Direction == EfiIPsecOutBound ? kEsp : kTestProtocol;
    return EFI_SUCCESS;
  }

  struct Loan {
    Octets Data;
    EFI_IPSEC_FRAGMENT_DATA Table[2];
    TestToken Returned;
  };
  std::deque<Loan> Loans;
  EFI_STATUS Verdict = EFI_SUCCESS;
  size_t Growth = 0;  // What the cipher adds, as ESP's header and trailer do.
};

struct WithIpSec : Netherd {
  WithIpSec() { Install<EFI_IPSEC2_PROTOCOL>(&IpSec); }
  ~WithIpSec() override {
    for (const auto& Lent : IpSec.Loans)
      EXPECT_EQ(Lent.Returned.Signals, 1);
  }

  IpSecDouble IpSec;
  Consumer& User = Open();
};

TEST_F(WithIpSec, Outbound) {
  ASSERT_SUCCESS(User.Send(kNeighbour, Pattern(100)));
  const TestDatagram Out = SentOne();
  EXPECT_EQ(Out.Protocol, IpSec.kEsp);
  EXPECT_EQ(Out.Payload, IpSec.Cipher(Pattern(100)));
  EXPECT_EQ(User.Mode().MaxPacketSize, 1480 - 54);
  ASSERT_SUCCESS(User.Send(kNeighbour, Pattern(1480)));
  EXPECT_EQ(Sent().size(), 2);

  ASSERT_EQ(User.Send(kSilentHost, {1, 2}), EFI_NOT_READY);
  EXPECT_SUCCESS(User.Ip->Cancel(User.Ip, nullptr));
  IpSec.Verdict = EFI_ACCESS_DENIED;
  EXPECT_EQ(User.Send(kNeighbour), EFI_ACCESS_DENIED);
  IpSec.DisabledFlag = TRUE;
  ASSERT_SUCCESS(User.Send(kNeighbour, Pattern(1480)));
  EXPECT_EQ(SentOne().Payload, Pattern(1480));
}

// The datagram that leaves must still fit its total length field.
TEST_F(WithIpSec, OneThatOutgrowsTheLargestDatagramIsRefused) {
  IpSec.Growth = 16;
  EXPECT_EQ(User.Send(kNeighbour, Pattern(65'500)), EFI_BAD_BUFFER_SIZE);
  EXPECT_TRUE(Sent().empty());
  ASSERT_SUCCESS(User.Send(kNeighbour, Pattern(65'499)));
  size_t Carried = 0;
  for (const TestDatagram& Piece : Sent())
    Carried += Piece.Payload.size();
  EXPECT_EQ(Carried, 65'515);
}

TEST_F(WithIpSec, InboundInTransportAndTunnelMode) {
  const Frame Inner = TestDatagram{.Source = Ip4(172, 16, 0, 1), .Payload = Pattern(70)}.ToFrame();
  Arrive({.Protocol = IpSec.kEsp, .Payload = IpSec.Cipher(Pattern(100))});
  Arrive({.Protocol = IpSec.kTunnel, .Payload = IpSec.Cipher({Inner.begin() + 14, Inner.end()})});
  Arrive({.Protocol = IpSec.kTunnel, .Payload = {1, 2, 3}});
  IpSec.Verdict = EFI_ACCESS_DENIED;
  Arrive({.Payload = {1}});
  EXPECT_EQ(User.Drain(), (std::vector{Pattern(100), Pattern(70)}));
}

}  // namespace
