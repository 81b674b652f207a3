// Addresses, and what is learnt about an interface from its adapter.
#include "lib/net/Interface.h"

#include "lib/base/Protocol.h"
#include "lib/net/Address.h"
#include "lib/net/Random.h"
#include "lib/net/ServiceBinding.h"
#include "tests/support/MachineTest.h"
#include "tests/support/Wire.h"
#include "uefi/protocol/AdapterInformation.h"
#include "uefi/protocol/ManagedNetwork.h"

namespace {

TEST(Addresses, ClassesMasksAndHosts) {
  using enum Ipv4Class;
  // Each class is met at its edge. The leading bits 0, 10, 110, 1110 and 1111 decide it, so
  // 0x7FFFFFFF is the last address of A and 0x80000000 the first of B. The broadcast address
  // counts as E.
  const std::pair<UINT32, Ipv4Class> Classes[] = {{0x7FFFFFFF, A}, {0x80000000, B}, {0xC0000000, C},
                                                  {0xEFFFFFFF, D}, {0xF0000000, E}, {0xFFFFFFFF, E}};
  for (const auto& [Address, Class] : Classes)
    EXPECT_EQ(ClassifyIpv4Address(Address), Class) << Address;

  // A mask is a run of ones from the top, and 0xFFFFF000 has 20 of them. One with a gap, or with
  // its ones at the wrong end such as 1, gives 33, one more than a real length can be.
  const std::pair<UINT32, int> Masks[] = {{0, 0}, {0xFFFFF000, 20}, {0xFFFFFFFF, 32}, {0xFFFF00FF, 33}, {1, 33}};
  for (const auto& [Mask, Length] : Masks)
    EXPECT_EQ(MaskPrefixLength(Mask), Length) << Mask;

  const struct {
    UINT32 Address, Mask;
    bool IsHost;
  } Hosts[] = {{0xC0A80101, 0xFFFFFF00, true}, {0xC0A80100, 0xFFFFFF00, false}, {0xC0A801FF, 0xFFFFFF00, false},
               {0x0A000000, 0xFFFFFFFE, true}, {0xFFFFFFFF, 0xFFFFFFFE, false}, {0, 0xFFFFFFFE, false}};
  for (const auto& [Address, Mask, IsHost] : Hosts)
    EXPECT_EQ(IsIpv4UnicastOnSubnet(Address, Mask), IsHost) << Address;
}

TEST(Addresses, TextMustBeAnAddressAndNothingElse) {
  EXPECT_EQ(ToHostOrder(ParseWholeIpv4String(u"1.2.3.254").value()), 0x010203FE);
  // The whole text has to be used up. A letter, a prefix length or a fifth part after a good
  // address makes it invalid, just as a missing part or 256 does.
  for (const TextView Bad : {u"", u"1.2.3", u"1.2.3.4x", u"1.2.3.4/8", u"1.2.3.256", u"1.2.3.4.5"})
    EXPECT_EQ(StatusOf(ParseWholeIpv4String(Bad)), EFI_INVALID_PARAMETER) << ToUtf8(Bad);

  EXPECT_TRUE(HasIpv6LinkLocalPrefix(ParseWholeIpv6String(u"fe80::1").value()));
  // The first 64 bits have to be fe80 followed by zeros. Here the fourth group is 1, so the
  // address falls outside although its first ten bits match.
  EXPECT_FALSE(HasIpv6LinkLocalPrefix(ParseWholeIpv6String(u"fe80:0:0:1::1").value()));
  EXPECT_TRUE(IsIpv6AllZero(ParseWholeIpv6String(u"::").value()));
  EXPECT_EQ(StatusOf(ParseWholeIpv6String(u"::1 ")), EFI_INVALID_PARAMETER);
}

TEST(Random, NeverGivesAllOnes) {
  EXPECT_EQ(NextRandom(1), 1103527590);
  // The generator multiplies by 1103515245 and adds 12345, modulo 2^32. The inverse undoes the
  // multiplication, so the input below would lead to exactly MAX_UINT32, which has to come out as
  // 0.
  constexpr UINT32 kInverseOfMultiplier = 0xEEB9EB65;
  EXPECT_EQ(NextRandom((MAX_UINT32 - 12345) * kInverseOfMultiplier), 0);
}

// Gives its answers in turn, and the last for ever. An answer that is no media state is a failure to read one.
struct ScriptedAdapterInformation : EFI_ADAPTER_INFORMATION_PROTOCOL {
  ScriptedAdapterInformation() : EFI_ADAPTER_INFORMATION_PROTOCOL{Method<&ScriptedAdapterInformation::Get>} {}

  EFI_STATUS Get(const EFI_GUID*, void** Block, UINTN* Size) {
    // The index stops at the last answer while Reads goes on counting. Answers must not be empty,
    // or size() - 1 wraps round and the index leaves the vector.
    const EFI_STATUS State = Answers[std::min<UINTN>(Reads++, Answers.size() - 1)];
    // These two become the status of the call itself, and no block is made. Other values travel as
    // the media state in a pool block, so EFI_NOT_READY and EFI_NO_MEDIA are successful reads.
    if (State == EFI_UNSUPPORTED || State == EFI_DEVICE_ERROR)
      return State;
    *Block = PlatPoolAllocCopy(*Size = sizeof(State), &State);
    return EFI_SUCCESS;
  }

  std::vector<EFI_STATUS> Answers;
  UINTN Reads = 0;
};

class Media : public MachineTest {
 protected:
  Wire& mWire = Attach<Wire>();
  // The wire is itself the simple network protocol, so the tests can change its functions and its
  // mode through this pointer. It is initialised from mWire and has to be declared after it.
  EFI_SIMPLE_NETWORK_PROTOCOL* mSnp = &mWire;
};

TEST_F(Media, AProbeLeavesTheAdapterAsItWas) {
  mWire.SetMedia(false);
  ASSERT_SUCCESS(mSnp->Start(mSnp));
  ASSERT_SUCCESS(mSnp->Initialize(mSnp, 0, 0));
  const EFI_MAC_ADDRESS Group{1, 0, 0x5E, 0, 0, 1};
  // One multicast group is set so that a probe that reset the adapter or its filters would show in
  // the mode checks below.
  ASSERT_SUCCESS(mSnp->ReceiveFilters(mSnp, EFI_SIMPLE_NETWORK_RECEIVE_MULTICAST, 0, FALSE, 1, &Group));
  EXPECT_EQ(ProbeMediaPresence(mWire.Handle()), false);
  EXPECT_EQ(mSnp->Mode->State, EfiSimpleNetworkInitialized);
  EXPECT_EQ(mSnp->Mode->ReceiveFilterSetting, EFI_SIMPLE_NETWORK_RECEIVE_MULTICAST);
  EXPECT_EQ(mSnp->Mode->MCastFilterCount, 1);

  // Shutdown takes the adapter back to started, where GetStatus fails, and the probe hands that
  // failure on.
  ASSERT_SUCCESS(mSnp->Shutdown(mSnp));
  EXPECT_EQ(StatusOf(ProbeMediaPresence(mWire.Handle())), EFI_DEVICE_ERROR) << "the failure of GetStatus";
  // This function succeeds in every state and leaves the mode alone, so the probe can be tried on
  // an adapter that is not initialized.
  mSnp->GetStatus = [](auto...) { return EFI_SUCCESS; };
  for (const auto State : {EfiSimpleNetworkStarted, EfiSimpleNetworkStopped}) {
    EXPECT_EQ(ProbeMediaPresence(mWire.Handle()), false);
    EXPECT_EQ(mSnp->Mode->State, State);
    // The first Stop brings about the state the second round expects. The second meets a stopped
    // adapter, and its status is ignored.
    mSnp->Stop(mSnp);
  }
  mSnp->Mode->MediaPresentSupported = FALSE;
  EXPECT_EQ(StatusOf(ProbeMediaPresence(mWire.Handle())), EFI_UNSUPPORTED);
  EXPECT_EQ(StatusOf(ProbeMediaPresence(gImageHandle)), EFI_INVALID_PARAMETER);
}

TEST_F(Media, AnUndecidedAdapterIsAskedUntilTheTimeIsUp) {
  mSnp->Start(mSnp);
  mSnp->Initialize(mSnp, 0, 0);
  // With the wire's media off, the EFI_UNSUPPORTED case below shows where its EFI_NO_MEDIA comes
  // from: not from the scripted answers but from the simple network.
  mWire.SetMedia(false);
  auto& Information = Keep<ScriptedAdapterInformation>();
  const auto Installed = InstalledProtocol::Install<EFI_ADAPTER_INFORMATION_PROTOCOL>(mWire.Handle(), &Information);
  // A round is a wait of 100 ms before the next read, so 350 ms has room for three. A timeout of 0
  // means one read, whose EFI_NOT_READY is handed back with success. A read that fails later ends
  // the polling with its error, while State keeps the last answer that was read.
  const struct {
    std::vector<EFI_STATUS> Answers;
    UINT64 Timeout;
    EFI_STATUS Status, State;
    int Rounds;
  } Cases[] = {
      {{EFI_SUCCESS}, Seconds(1), EFI_SUCCESS, EFI_SUCCESS, 0},
      {{EFI_NOT_READY}, 0, EFI_SUCCESS, EFI_NOT_READY, 0},
      {{EFI_NOT_READY}, Milliseconds(350), EFI_TIMEOUT, EFI_NOT_READY, 3},
      {{EFI_NOT_READY, EFI_NOT_READY, EFI_NO_MEDIA}, Seconds(1), EFI_SUCCESS, EFI_NO_MEDIA, 2},
      {{EFI_NOT_READY, EFI_DEVICE_ERROR}, Seconds(1), EFI_DEVICE_ERROR, EFI_NOT_READY, 1},
      {{EFI_UNSUPPORTED}, Seconds(1), EFI_SUCCESS, EFI_NO_MEDIA, 0},
  };
  for (const auto& Case : Cases) {
    Information.Answers = Case.Answers;
    Information.Reads = 0;
    const Duration Before = Now();
    EFI_STATUS State;
    EXPECT_EQ(PollMediaState(mWire.Handle(), Case.Timeout, State), Case.Status);
    EXPECT_EQ(State, Case.State);
    // The division drops the remainder, so the count is 3 whether 300 or 350 ms have passed.
    EXPECT_EQ((Now() - Before) / 100ms, Case.Rounds);
  }
}

// A managed network that is all there is of an interface: there is no adapter on its handle or along its path.
struct LoneService;

struct LoneChild : ServiceChild<EFI_MANAGED_NETWORK_PROTOCOL> {
  explicit LoneChild(LoneService& Service);
  EFI_STATUS GetModeData(EFI_MANAGED_NETWORK_CONFIG_DATA*, EFI_SIMPLE_NETWORK_MODE* Mode);

  // The children read the one Mode and Answer kept in the service, so a test can set them before
  // the child exists.
  LoneService& Service;
};

struct LoneService : ServiceBinding<LoneService, LoneChild> {
  EFI_SIMPLE_NETWORK_MODE Mode{.HwAddressSize = 6, .CurrentAddress = {{0x02, 0, 0, 0, 0, 0x07}}};
  EFI_STATUS Answer = EFI_NOT_STARTED;
};

LoneChild::LoneChild(LoneService& Service)
    : ServiceChild({.GetModeData = Method<&LoneChild::GetModeData>}), Service(Service) {}

// The mode is filled in whatever status follows, so a caller that accepts EFI_NOT_STARTED finds
// the address in it.
EFI_STATUS LoneChild::GetModeData(EFI_MANAGED_NETWORK_CONFIG_DATA*, EFI_SIMPLE_NETWORK_MODE* Mode) {
  *Mode = Service.Mode;
  return Service.Answer;
}

using AddressField = MachineTest;

TEST_F(AddressField, ReadsFourPartsOfAtMost255InEitherWidth) {
  const struct {
    std::string_view Typed;
    std::optional<EFI_IPv4_ADDRESS> Address;
  } Cases[] = {
      {"192.168.1.20", EFI_IPv4_ADDRESS{192, 168, 1, 20}},
      {"010.0.0.255", EFI_IPv4_ADDRESS{10, 0, 0, 255}},
      {"10..0.1", EFI_IPv4_ADDRESS{10, 0, 0, 1}},
      {"...", EFI_IPv4_ADDRESS{}},
      {"10.0.0.256", std::nullopt},
      {"10.0.0", std::nullopt},
      {"10.0.0.1.", std::nullopt},
      {"10.0.0.1 ", std::nullopt},
      {"10.0.0.-1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [Typed, Address] : Cases) {
    const std::u16string Wide(Typed.begin(), Typed.end());
    for (const auto& Parsed : {ParseIpv4Field(Typed), ParseIpv4Field(TextView(Wide))}) {
      EXPECT_EQ(Parsed.has_value(), Address.has_value()) << Typed;
      if (Parsed && Address)
        EXPECT_EQ(*Parsed, *Address) << Typed;
      if (!Parsed)
        EXPECT_EQ(Parsed.error(), EFI_INVALID_PARAMETER) << Typed;
    }
  }
  CHAR16 Field[kLongestAddressText + 1];
  EXPECT_EQ(FormatIpv4Field({255, 255, 255, 255}, Field), u"255.255.255.255");
}

using Identity = MachineTest;

// A managed network that is not started yet still knows its address; its child is gone again afterwards.
TEST_F(Identity, AnInterfaceWithoutAnAdapterIsAskedThroughAManagedNetworkChild) {
  auto& Service = Keep<LoneService>();
  const EFI_HANDLE Handle = Install<EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL>(&Service);
  for (const EFI_STATUS Answer : {EFI_NOT_STARTED, EFI_SUCCESS}) {
    Service.Answer = Answer;
    EXPECT_EQ(FormatMacString(Handle).value().View(), u"020000000007");
    EXPECT_TRUE(Service.Children.empty());
  }
  // An error other than EFI_NOT_STARTED is handed on although the mode was filled in, and the
  // child has to go on this path too.
  Service.Answer = EFI_DEVICE_ERROR;
  EXPECT_EQ(StatusOf(ReadMacAddress(Handle)), EFI_DEVICE_ERROR);
  EXPECT_TRUE(Service.Children.empty());
  EXPECT_EQ(StatusOf(ReadMacAddress(gImageHandle)), EFI_UNSUPPORTED) << "no service binding either";
}

}  // namespace
