// The DHCP step against libslirp's server, whose answers the tests give a root path or spoil, and the root path on
// its own.
#include "diskreach/config/RootPath.h"
#include "diskreach/config/TextForms.h"
#include "lib/base/Protocol.h"
#include "lib/net/Driver.h"
#include "tests/diskreach/config/IscsiConfigTest.h"
#include "uefi/protocol/AdapterInformation.h"

namespace {

// Places in a frame: the options follow the fixed part of the message and its cookie.
constexpr size_t kUdpChecksumAt = 40, kOptionsAt = 42 + 240;
// kPad and kEnd are single bytes without a length, so OptionsOf and Rewrite treat them apart.
// kOffer and kAck are values of the option kMessageType.
constexpr UINT8 kPad = 0, kEnd = 255, kMessageType = 53, kOffer = 2, kAck = 5;

using Options = std::vector<std::pair<UINT8, Frame>>;

// Reads tag, length and data in turn up to kEnd or the end of the frame; padding is skipped and
// does not come back in the list. A frame that ends before the options gives an empty list.
Options OptionsOf(const Frame& Message) {
  Options Found;
  for (size_t At = kOptionsAt; At < Message.size() && Message[At] != kEnd;) {
    if (Message[At] == kPad) {
      ++At;
      continue;
    }
    const size_t Length = Message.at(At + 1);
    Found.emplace_back(Message[At], Frame(&Message.at(At + 2), &Message.at(At + 2) + Length));
    // The tag and the length take two bytes: a message type, 53 1 2, is three bytes long.
    At += 2 + Length;
  }
  return Found;
}

// The frame keeps its size: libslirp pads its options, and the rest is padding again.
void Rewrite(Frame& Message, const Options& New) {
  Frame Bytes;
  for (const auto& [Tag, Data] : New) {
    Bytes.push_back(Tag);
    Bytes.push_back(Data.size());
    Bytes.insert(Bytes.end(), Data.begin(), Data.end());
  }
  Bytes.push_back(kEnd);
  ASSERT_LE(kOptionsAt + Bytes.size(), Message.size());
  // Cleared first, so that nothing of a longer old list is left behind the new kEnd.
  std::ranges::fill(Message.begin() + kOptionsAt, Message.end(), kPad);
  std::ranges::copy(Bytes, Message.begin() + kOptionsAt);
  // A UDP checksum of zero over IPv4 means that none was computed; the old one would no longer fit
  // the changed options. The IP header holds as it is, since the length stays the same.
  Message[kUdpChecksumAt] = Message[kUdpChecksumAt + 1] = 0;
}

// 0 stands for a message without a type, as DHCP's own types start at 1.
UINT8 TypeOf(const Options& Message) {
  for (const auto& [Tag, Data] : Message)
    if (Tag == kMessageType)
      return Data.at(0);
  return 0;
}

Frame TextOf(std::string_view Text) { return Frame(Text.begin(), Text.end()); }

class IscsiDhcp : public IscsiMachine {
 protected:
  IscsiDhcp() {
    // Runs for each frame that the port sends: its options are recorded, the server gets it, and
    // the server's answers are injected at once, until there are no more.
    First.Peer = [this](const Frame& Sent) {
      Requests.push_back(OptionsOf(Sent));
      mServer.Put(Sent);
      while (std::optional<Frame> Answer = mServer.Fetch()) {
        // Shorter frames hold no DHCP options and pass untouched, as do those that Spoil says it
        // left alone; just the rewritten ones lose their checksum.
        if (Answer->size() > kOptionsAt && Spoil) {
          Options Changed = OptionsOf(*Answer);
          if (Spoil(Changed))
            Rewrite(*Answer, Changed);
        }
        First.Inject(*Answer);
      }
    };
    Config.Settings.InitiatorByDhcp = TRUE;
  }

  // The parameters that the client asked for in its first message.
  Frame Wanted() const {
    // Option 55 is DHCP's parameter request list.
    for (const auto& [Tag, Data] : Requests.at(0))
      if (Tag == 55)
        return Data;
    return {};
  }

  // One digit for each DHCP message sent, so "113" reads as discover, discover, request.
  std::string TypesSent() const {
    std::string Types;
    for (const Options& Sent : Requests)
      Types += std::to_string(TypeOf(Sent));
    return Types;
  }

  EFI_STATUS Configure() { return ConfigureByDhcp(gImageHandle, First.Handle(), Config); }

  UserNetwork mServer;
  std::vector<Options> Requests;
  // Changes an answer's options, and says whether it did.
  std::function<bool(Options&)> Spoil;
  IscsiSessionConfig Config{};
};

TEST_F(IscsiDhcp, TheLeaseGivesTheAddressesAndIsNotKept) {
  ASSERT_SUCCESS(Configure());
  // The subnet mask, the router and the name servers; no root path, since the target is not to
  // come from DHCP here.
  EXPECT_EQ(Wanted(), (Frame{1, 3, 6}));
  EXPECT_EQ(Config.Settings.InitiatorAddress, (EFI_IPv4_ADDRESS{10, 0, 2, 15}));
  EXPECT_EQ(Config.Settings.SubnetMask, (EFI_IPv4_ADDRESS{255, 255, 255, 0}));
  EXPECT_EQ(Config.Settings.Gateway, (EFI_IPv4_ADDRESS{10, 0, 2, 2}));
  EXPECT_EQ(Config.PrimaryDns, (EFI_IPv4_ADDRESS{10, 0, 2, 3}));
  EXPECT_EQ(Config.SecondaryDns, (EFI_IPv4_ADDRESS{}));
  EXPECT_EQ(Config.DhcpServer, (EFI_IPv4_ADDRESS{10, 0, 2, 2}));
  EXPECT_EQ(Config.Settings.TargetAddress, (EFI_IPv4_ADDRESS{}));
  EXPECT_EQ(LocateHandles(EFI_DHCP4_PROTOCOL::Guid).error(), EFI_NOT_FOUND) << "the child is gone";
  EXPECT_FALSE(StoredSettings()) << "nothing is stored";

  // A second server in the answer is the secondary one.
  Spoil = [](Options& Answer) {
    // Twelve bytes make three servers; the configuration keeps a primary and a secondary one, and
    // the third is dropped.
    for (auto& [Tag, Data] : Answer)
      if (Tag == 6)
        Data = {10, 0, 2, 3, 10, 0, 2, 4, 10, 0, 2, 5};
    return true;
  };
  ASSERT_SUCCESS(Configure());
  EXPECT_EQ(Config.PrimaryDns, (EFI_IPv4_ADDRESS{10, 0, 2, 3}));
  EXPECT_EQ(Config.SecondaryDns, (EFI_IPv4_ADDRESS{10, 0, 2, 4}));
}

TEST_F(IscsiDhcp, ABadOptionLengthEndsTheStep) {
  // An address takes four bytes, so six bytes are one and a half, and an empty option names no
  // server at all: both are refused.
  for (const Frame& Dns : {Frame{10, 0, 2, 3, 10, 0}, Frame{}}) {
    Spoil = [&](Options& Answer) {
      // The offer goes through with its servers as they were, so the bad length is met in the
      // acknowledgement, after the request.
      for (auto& [Tag, Data] : Answer)
        if (Tag == 6 && TypeOf(Answer) == kAck)
          Data = Dns;
      return true;
    };
    EXPECT_EQ(Configure(), EFI_INVALID_PARAMETER) << Dns.size();
  }
  // A step that fails has to destroy its DHCP child as well.
  EXPECT_EQ(LocateHandles(EFI_DHCP4_PROTOCOL::Guid).error(), EFI_NOT_FOUND);
}

TEST_F(IscsiDhcp, TheTargetComesFromTheFirstOfferWithARootPath) {
  Config.Settings.TargetByDhcp = TRUE;
  int Offers = 0;
  Spoil = [&](Options& Answer) {
    // The && leaves Offers alone for other messages, so it counts offers. The first goes through
    // without a root path, and the client has to discover again; the second gets one.
    if (TypeOf(Answer) == kOffer && ++Offers >= 2)
      Answer.emplace_back(17, TextOf("iscsi:10.0.2.9::::iqn.2004-05.com.example:disk"));
    return TypeOf(Answer) == kOffer;
  };
  ASSERT_SUCCESS(Configure());
  EXPECT_EQ(Wanted(), (Frame{1, 3, 6, 17}));
  // The first offer was passed over and the second requested. The acknowledgement is given no root
  // path, so the target must have been read from the offer.
  EXPECT_EQ(TypesSent(), "113");
  EXPECT_EQ(Config.Settings.TargetAddress, (EFI_IPv4_ADDRESS{10, 0, 2, 9}));
  EXPECT_EQ(Config.Settings.TargetPort, 3260);
  EXPECT_STREQ(Config.Settings.TargetName, "iqn.2004-05.com.example:disk");
  EXPECT_EQ(Config.Settings.InitiatorAddress, (EFI_IPv4_ADDRESS{10, 0, 2, 15}));
}

TEST_F(IscsiDhcp, WithoutARootPathNoOfferIsTaken) {
  Config.Settings.TargetByDhcp = TRUE;
  EXPECT_EQ(Configure(), EFI_NO_MAPPING);
  // No request, which is type 3, was sent, so no address was leased.
  EXPECT_EQ(TypesSent().find('3'), std::string::npos);
  EXPECT_EQ(Config.Settings.InitiatorAddress, (EFI_IPv4_ADDRESS{}));
}

// Answers for ever that the adapter has not made up its mind about its link.
struct UndecidedAdapter : EFI_ADAPTER_INFORMATION_PROTOCOL {
  UndecidedAdapter() : EFI_ADAPTER_INFORMATION_PROTOCOL{Method<&UndecidedAdapter::Get>} {}

  EFI_STATUS Get(const EFI_GUID*, void** Block, UINTN* Size) {
    // The call itself succeeds; it is the state inside that says the link is not known yet.
    const EFI_ADAPTER_INFO_MEDIA_STATE State{EFI_NOT_READY};
    *Block = PlatPoolAllocCopy(*Size = sizeof(State), &State);
    return *Block != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }
};

TEST_F(IscsiDhcp, OnlyAPortThatCannotHaveALinkEndsTheStep) {
  First.SetMedia(false);
  EXPECT_EQ(Configure(), EFI_NO_MEDIA);
  EXPECT_TRUE(Requests.empty());

  // An adapter that cannot tell whether it has a link is tried all the same.
  First.SetMedia(true);
  First.Mode->MediaPresentSupported = FALSE;
  ASSERT_SUCCESS(Configure());
  EXPECT_EQ(Config.Settings.InitiatorAddress, (EFI_IPv4_ADDRESS{10, 0, 2, 15}));

  // One that is still undecided when the time is up has no link, for all that the step can tell.
  Requests.clear();
  const auto Undecided =
      InstalledProtocol::Install<EFI_ADAPTER_INFORMATION_PROTOCOL>(First.Handle(), &Keep<UndecidedAdapter>());
  ASSERT_SUCCESS(Undecided);
  // The adapter is given time to decide: at least twenty seconds pass before the step gives up,
  // and no frame is sent meanwhile.
  const Duration Before = Now();
  EXPECT_EQ(Configure(), EFI_NO_MEDIA);
  EXPECT_GE(Now() - Before, std::chrono::seconds(20));
  EXPECT_TRUE(Requests.empty());
}

TEST_F(IscsiDhcp, OnlyOffersAreScreened) {
  auto Dhcp = ChildProtocol<EFI_DHCP4_PROTOCOL>::Create(First.Handle(), gImageHandle).value();
  // An offer with the message type and then the option given.
  const auto Offer = [](const Frame& Option) {
    Frame Packet(sizeof(EFI_DHCP4_PACKET) - 1);
    const Frame Options = [&] {
      // The four bytes of DHCP's magic cookie, then the message type as an option of one byte.
      Frame All = {0x63, 0x82, 0x53, 0x63, kMessageType, 1, kOffer};
      All.insert(All.end(), Option.begin(), Option.end());
      All.push_back(kEnd);
      return All;
    }();
    Packet.resize(8 + sizeof(EFI_DHCP4_HEADER));
    Packet.insert(Packet.end(), Options.begin(), Options.end());
    // Size counts the whole structure and Length what follows these two fields of four bytes each,
    // so they differ by 8.
    WriteAt<UINT32>(Packet, 0, Packet.size());
    WriteAt<UINT32>(Packet, 4, Packet.size() - 8);
    return Packet;
  };
  const auto Screen = [&](EFI_DHCP4_EVENT Event, const Frame& Packet) {
    return ScreenDhcpOffer(Dhcp.Get(), &Config, Dhcp4Selecting, Event,
                           reinterpret_cast<const EFI_DHCP4_PACKET*>(Packet.data()), nullptr);
  };
  Frame RootPath = {17, 0};
  const std::string_view Path = "iscsi:10.0.2.9:::1:iqn.x";
  RootPath[1] = Path.size();
  RootPath.insert(RootPath.end(), Path.begin(), Path.end());

  EXPECT_EQ(Screen(Dhcp4RcvdOffer, Offer({})), EFI_NOT_READY);
  EXPECT_EQ(Screen(Dhcp4RcvdOffer, Offer({17, 3, 'n', 'f', 's'})), EFI_NOT_FOUND);
  EXPECT_EQ(Screen(Dhcp4RcvdAck, Offer(RootPath)), EFI_SUCCESS);
  // The acknowledgement carried a good root path, and it was not read. The selection below does
  // take the target from it: LUN 1 becomes the bytes 0 and 1.
  EXPECT_EQ(Config.Settings.TargetAddress, (EFI_IPv4_ADDRESS{}));
  EXPECT_EQ(Screen(Dhcp4SelectOffer, Offer(RootPath)), EFI_SUCCESS);
  EXPECT_EQ(Config.Settings.BootLun[1], 1);
  EXPECT_EQ(Screen(Dhcp4RcvdOffer, Offer(RootPath)), EFI_SUCCESS);
}

TEST(RootPath, NamesATargetOrChangesNothing) {
  // Four and 219 characters make 223, the longest name that is taken; the case with one more "a"
  // is refused.
  const std::string Longest = "iqn." + std::string(219, 'a');
  const struct {
    std::string Path;
    EFI_STATUS Status;
    EFI_IPv4_ADDRESS Address;
    UINT16 Port;
    IscsiLun Lun;
    std::string_view Name;
  } Cases[] = {
      {"iscsi:10.0.2.9::::iqn.2004-05.com.example:disk",
       EFI_SUCCESS,
       {10, 0, 2, 9},
       3260,
       {},
       "iqn.2004-05.com.example:disk"},
      {"iscsi:192.168.1.7:6:3261:4186-9:IQN.2004-05.com.Example:a:b",
       EFI_SUCCESS,
       {192, 168, 1, 7},
       3261,
       {0x41, 0x86, 0, 9},
       "iqn.2004-05.com.example:a:b"},
      {"iscsi:10.0.2.9:::0-0-0-1:" + Longest, EFI_SUCCESS, {10, 0, 2, 9}, 3260, {0, 0, 0, 0, 0, 0, 0, 1}, Longest},
      {"iscsi:10.0.2.9::::" + Longest + "a", EFI_INVALID_PARAMETER},
      {"iscsi:10.0.2.9:66:::iqn.x", EFI_INVALID_PARAMETER},
      {"iscsi:10.0.2.9:17:::iqn.x", EFI_INVALID_PARAMETER},
      {"iscsi:10.0.2.9:7:::iqn.x", EFI_INVALID_PARAMETER},
      {"iscsi:10.0.2.9:::iqn.x", EFI_INVALID_PARAMETER},
      {"iscsi:::::iqn.x", EFI_INVALID_PARAMETER},
      {"iscsi:10.0.2.9::::", EFI_INVALID_PARAMETER},
      {"iscsi:target.example::::iqn.x", EFI_INVALID_PARAMETER},
      {"iscsi:10.0.2.9::70000::iqn.x", EFI_INVALID_PARAMETER},
      {"iscsi:10.0.2.9::32a::iqn.x", EFI_INVALID_PARAMETER},
      {"iscsi:10.0.2.9:::12345:iqn.x", EFI_INVALID_PARAMETER},
      {"iscsi:10.0.2.9::::eui.02004567A425678D", EFI_PROTOCOL_ERROR},
      {"iscsi:10.0.2.9::::iqn.a b", EFI_PROTOCOL_ERROR},
      {"iscsi:", EFI_NOT_FOUND},
      {"iSCSI:10.0.2.9::::iqn.x", EFI_NOT_FOUND},
      {"nfs:10.0.2.9:/export", EFI_NOT_FOUND},
      {"", EFI_NOT_FOUND},
  };
  for (const auto& Case : Cases) {
    IscsiSessionConfig Config{};
    // Marks to compare by: a refused path that had already written its port or its name would
    // change them.
    Config.Settings.TargetPort = 1;
    Config.Settings.TargetName[0] = 'k';
    const IscsiSessionConfig Before = Config;
    EXPECT_EQ(ReadIscsiRootPath(Case.Path, Config), Case.Status) << Case.Path;
    // The refused rows give no address, port, LUN or name, so the checks further down are skipped
    // for them.
    if (Case.Status != EFI_SUCCESS) {
      EXPECT_TRUE(SameBytes(BytesOf(Config), BytesOf(Before))) << Case.Path;
      continue;
    }
    EXPECT_EQ(Config.Settings.TargetAddress, Case.Address) << Case.Path;
    EXPECT_EQ(Config.Settings.TargetPort, Case.Port) << Case.Path;
    EXPECT_EQ(std::to_array(Config.Settings.BootLun), Case.Lun) << Case.Path;
    EXPECT_EQ(std::string_view(Config.Settings.TargetName), Case.Name) << Case.Path;
  }
}

}  // namespace
