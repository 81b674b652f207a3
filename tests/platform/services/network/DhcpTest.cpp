// The DHCP client against libslirp's server, whose answers the tests lose and spoil, and against dnsmasq.
#include "platform/host/devices/TapAdapter.h"
#include "tests/platform/services/network/NetworkTest.h"
#include "tests/support/NetworkNamespace.h"
#include "tests/support/PeerProcess.h"
#include "uefi/protocol/Dhcp4.h"

namespace {

using Client = EFI_DHCP4_PROTOCOL;

// Places in a frame. libslirp, like the client, puts the message type first among the options.
constexpr size_t kIpAt = 14, kUdpAt = 34, kUdpChecksumAt = 40, kMessageAt = 42, kOptionsAt = kMessageAt + 240;
constexpr size_t kTypeAt = kOptionsAt + 2;
constexpr UINT8 kOffer = 2, kAck = 5, kNak = 6;

void Configure(Client* Dhcp, EFI_DHCP4_CALLBACK Callback = nullptr, void* Context = nullptr) {
  const Frame Wanted = Hex("37 04 01 03 06 11");
  const auto* const Option = reinterpret_cast<const EFI_DHCP4_PACKET_OPTION*>(Wanted.data());
  const EFI_DHCP4_CONFIG_DATA Config{
      .Dhcp4Callback = Callback, .CallbackContext = Context, .OptionCount = 1, .OptionList = &Option};
  EXPECT_SUCCESS(Dhcp->Configure(Dhcp, &Config));
}

EFI_DHCP4_MODE_DATA ModeOf(Client* Dhcp) {
  EFI_DHCP4_MODE_DATA Mode{};
  EXPECT_SUCCESS(Dhcp->GetModeData(Dhcp, &Mode));
  return Mode;
}

Frame OptionOfLease(Client* Dhcp, UINT8 Tag) {
  UINT32 Count = 0;
  EXPECT_EQ(Dhcp->Parse(Dhcp, ModeOf(Dhcp).ReplyPacket, &Count, nullptr), EFI_BUFFER_TOO_SMALL);
  std::vector<const EFI_DHCP4_PACKET_OPTION*> Options(Count);
  EXPECT_SUCCESS(Dhcp->Parse(Dhcp, ModeOf(Dhcp).ReplyPacket, &Count, Options.data()));
  for (const auto* Option : Options) {
    if (Option->OpCode == Tag)
      return Frame(+Option->Data, +Option->Data + Option->Length);
  }
  return {};
}

class Dhcp : public NetworkTest {
 protected:
  Dhcp() {
    mWire->Peer = [this](const Frame& Sent) {
      mServer.Put(Sent);
      while (std::optional<Frame> Answer = mServer.Fetch()) {
        if (mSpoil) {
          (*Answer)[kUdpChecksumAt] = (*Answer)[kUdpChecksumAt + 1] = 0;
          mSpoil(*Answer);
        }
        mWire->Inject(*Answer);
      }
    };
    Configure(mDhcp);
  }

  // The type of each message sent: 1 is a discover and 3 a request.
  std::string TypesSent() {
    std::string Types;
    for (const Frame& Sent : mWire->TakeSent())
      Types += std::to_string(Sent[kTypeAt]);
    return Types;
  }

  UserNetwork mServer;
  std::function<void(Frame&)> mSpoil;
  Client* const mDhcp = NewChild<Client>();
};

TEST_F(Dhcp, TwoUsersGetTheLeaseAtOnce) {
  Client* const Second = NewChild<Client>();
  EXPECT_EQ(Second->Start(Second, nullptr), EFI_NOT_STARTED);
  Configure(Second);
  const Event Done = *Event::Create(0);
  {
    const RaisedTpl NoNotifications(TPL_CALLBACK);
    ASSERT_SUCCESS(Second->Start(Second, Done.Get()));
    EXPECT_EQ(Second->Configure(Second, nullptr), EFI_ACCESS_DENIED);
    ASSERT_SUCCESS(mDhcp->Start(mDhcp, nullptr));
  }
  EXPECT_TRUE(Done.Check());
  for (Client* const Each : {mDhcp, Second}) {
    const EFI_DHCP4_MODE_DATA Mode = ModeOf(Each);
    EXPECT_EQ(Mode.State, Dhcp4Bound);
    EXPECT_EQ(Mode.ClientAddress, (EFI_IPv4_ADDRESS{10, 0, 2, 15}));
    EXPECT_EQ(Mode.SubnetMask, (EFI_IPv4_ADDRESS{255, 255, 255, 0}));
    EXPECT_EQ(Mode.RouterAddress, (EFI_IPv4_ADDRESS{10, 0, 2, 2}));
    EXPECT_EQ(OptionOfLease(Each, 6), (Frame{10, 0, 2, 3}));
  }
  EXPECT_EQ(mDhcp->Start(mDhcp, nullptr), EFI_ALREADY_STARTED);
  EXPECT_SUCCESS(mDhcp->Stop(mDhcp));
  EXPECT_EQ(ModeOf(mDhcp).State, Dhcp4Stopped);
}

TEST_F(Dhcp, RepeatsWhatIsLostAndIgnoresWhatComesTwice) {
  mWire->Inbound = [Count = 0](const Frame&) mutable { return ++Count % 2 ? Wire::Fate::Drop : Wire::Fate::Duplicate; };
  EXPECT_SUCCESS(mDhcp->Start(mDhcp, nullptr));
  EXPECT_EQ(TypesSent(), "1133");
  EXPECT_EQ(Now() / 1s, 8);
}

TEST_F(Dhcp, BadAnswersNeverBindAndTheExchangeEnds) {
  const struct {
    const char* Fault;
    UINT8 Type;
    size_t At;
    UINT8 Flip;
    const char* Sent;
  } Cases[] = {
      {"IP checksum", kOffer, kIpAt + 8, 1, "1111"},
      {"UDP checksum", kOffer, kUdpChecksumAt, 1, "1111"},
      {"UDP length", kOffer, kUdpAt + 4, 0x80, "1111"},
      {"source port", kOffer, kUdpAt + 1, 1, "1111"},
      {"transaction", kOffer, kMessageAt + 4, 1, "1111"},
      {"client", kOffer, kMessageAt + 33, 1, "1111"},
      {"multicast address", kOffer, kMessageAt + 16, 0xE0, "1111"},
      {"cookie", kOffer, kOptionsAt - 1, 1, "1111"},
      {"refusal", kAck, kTypeAt, kAck ^ kNak, "13131313"},
      {"another address", kAck, kMessageAt + 19, 1, "13333133331333313333"},
      {"another server", kAck, kOptionsAt + 8, 1, "13333133331333313333"},
  };
  for (const auto& Case : Cases) {
    mSpoil = [&](Frame& Answer) { Answer[Case.At] ^= Answer[kTypeAt] == Case.Type ? Case.Flip : 0; };
    EXPECT_EQ(mDhcp->Start(mDhcp, nullptr), Case.Type == kOffer ? EFI_TIMEOUT : EFI_NO_MAPPING) << Case.Fault;
    EXPECT_EQ(TypesSent(), Case.Sent) << Case.Fault;
    EXPECT_EQ(ModeOf(mDhcp).State, Dhcp4Init);
    SetPatience(20min);
  }
  mWire->SetMedia(false);
  EXPECT_EQ(mDhcp->Start(mDhcp, nullptr), EFI_NO_MEDIA);
}

TEST_F(Dhcp, OptionsAreReadFromOverloadedFieldsAndOnlyWithinTheirField) {
  constexpr size_t kFileAt = kMessageAt + 108;
  UINT8 Length = 127;
  mSpoil = [&](Frame& Answer) {
    std::ranges::copy(Hex("36 04 0A000202  34 01 01  FF"), &Answer[kTypeAt + 1]);
    std::ranges::copy(Frame{17, Length, 'x'}, &Answer[kFileAt]);
  };
  EXPECT_EQ(mDhcp->Start(mDhcp, nullptr), EFI_TIMEOUT);
  Length = 1;
  ASSERT_SUCCESS(mDhcp->Start(mDhcp, nullptr));
  EXPECT_EQ(OptionOfLease(mDhcp, 17), Frame{'x'});
  EXPECT_EQ(ModeOf(mDhcp).SubnetMask, (EFI_IPv4_ADDRESS{255, 0, 0, 0}));
}

TEST_F(Dhcp, TheCallbackChoosesTheOffer) {
  const struct {
    std::vector<EFI_STATUS> Answers;  // EFI_NOT_STARTED stands for calling Stop.
    EFI_STATUS Outcome;
    const char* Sent;
  } Cases[] = {{{EFI_NOT_READY, EFI_NOT_FOUND, EFI_SUCCESS}, EFI_SUCCESS, "1113"},
               {{EFI_NOT_READY, EFI_NOT_READY, EFI_NOT_READY, EFI_NOT_READY}, EFI_NO_MAPPING, "1111"},
               {{EFI_ABORTED}, EFI_ABORTED, "1"},
               {{EFI_NOT_STARTED}, EFI_ABORTED, "1"}};
  const auto Screen = [](Client* This, void* Context, EFI_DHCP4_STATE, EFI_DHCP4_EVENT Event, const EFI_DHCP4_PACKET*,
                         EFI_DHCP4_PACKET**) {
    const EFI_STATUS Answer = Event == Dhcp4RcvdOffer ? *(*static_cast<const EFI_STATUS**>(Context))++ : EFI_SUCCESS;
    return Answer == EFI_NOT_STARTED ? This->Stop(This) : Answer;
  };
  for (const auto& Case : Cases) {
    const EFI_STATUS* Next = Case.Answers.data();
    Configure(mDhcp, Screen, &Next);
    EXPECT_EQ(mDhcp->Start(mDhcp, nullptr), Case.Outcome);
    EXPECT_EQ(TypesSent(), Case.Sent);
    mDhcp->Stop(mDhcp);
  }
}

class DhcpInRealTime : public MachineTest {
 protected:
  DhcpInRealTime() : MachineTest({.RealTime = true}) {}

  ChildProtocol<Client> Lease(const NetworkAdapter& Adapter) {
    StartDriver("Network");
    EXPECT_SUCCESS(gBS->ConnectController(Adapter.Handle(), nullptr, nullptr, TRUE));
    auto Child = ChildProtocol<Client>::Create(Adapter.Handle(), gImageHandle).value();
    Configure(Child.Get());
    EXPECT_SUCCESS(Child->Start(Child.Get(), nullptr));
    return Child;
  }
};

TEST_F(DhcpInRealTime, OnTheUserNetwork) {
  EXPECT_EQ(ModeOf(Lease(Attach<UserAdapter>(0)).Get()).ClientAddress, (EFI_IPv4_ADDRESS{10, 0, 2, 15}));
}

TEST_F(DhcpInRealTime, FromDnsmasq) {
  const NetworkNamespace Namespace;
  REQUIRE_NAMESPACE(Namespace);
  const auto& Adapter = Attach<TapAdapter>(Namespace.kTapName, 0);
  PeerProcess Server({"dnsmasq", "--no-daemon", "--conf-file=/dev/null", "--port=0", "--leasefile-ro", "--no-ping",
                      "--dhcp-range=192.168.77.50,192.168.77.50,1h", "--dhcp-option=option:root-path,disk"});
  ASSERT_TRUE(Server.WaitForOutput("IP range")) << Server.Output();

  const auto Child = Lease(Adapter);
  EXPECT_EQ(ModeOf(Child.Get()).ClientAddress, (EFI_IPv4_ADDRESS{192, 168, 77, 50})) << Server.Output();
  EXPECT_EQ(ModeOf(Child.Get()).LeaseTime, 3600);
  EXPECT_EQ(OptionOfLease(Child.Get(), 17), (Frame{'d', 'i', 's', 'k'}));
}

}  // namespace
