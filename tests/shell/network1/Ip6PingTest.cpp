// ping's IPv6 mode, against a double of an interface's IPv6 service that answers inside Transmit.
#include <list>

#include "lib/base/Event.h"
#include "tests/shell/network1/NetworkCommandTest.h"
#include "uefi/protocol/Ip6Config.h"

namespace {

// Puts Head at the front and Tail at the end with zeros between them, like the double colon in
// text: {0x20, 0x01, 0x0D, 0xB8} and {1} give 2001:db8::1. Together they may have at most 16
// bytes.
constexpr EFI_IPv6_ADDRESS V6(std::initializer_list<UINT8> Head, std::initializer_list<UINT8> Tail) {
  EFI_IPv6_ADDRESS Address{};
  std::ranges::copy(Head, Address.Addr);
  std::ranges::copy(Tail, Address.Addr + 16 - Tail.size());
  return Address;
}

const EFI_IPv6_ADDRESS kLinkLocal = V6({0xFE, 0x80}, {2});
const EFI_IPv6_ADDRESS kGlobal = V6({0x20, 0x01, 0x0D, 0xB8}, {2});
const EFI_IPv6_ADDRESS kTarget = V6({0x20, 0x01, 0x0D, 0xB8}, {1});

struct Ip6Stack;

// One child instance with room for a single pending receive. Header, Reply and RxStorage live here
// because the received record points into them after Transmit has returned.
struct Ip6Child : EFI_IP6_PROTOCOL {
  explicit Ip6Child(Ip6Stack& Owner);

  Ip6Stack& Stack;
  EFI_HANDLE Handle = nullptr;
  // Transmit takes the reply's source address from here, so Configure has to come first.
  std::optional<EFI_IP6_CONFIG_DATA> Config;
  EFI_IP6_COMPLETION_TOKEN* Receiver = nullptr;
  EFI_IP6_HEADER Header{};
  Octets Reply;
  std::vector<UINT8> RxStorage;  // The record, with room for a second fragment right behind it.
  ::Event Recycle = *::Event::Create(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, [](EFI_EVENT, void*) {});
};

// Valid because the protocol pointers handed out by CreateChild are the base parts of Ip6Child
// objects.
Ip6Child& ChildOf(EFI_IP6_PROTOCOL* This) { return *static_cast<Ip6Child*>(This); }

// Sends are refused from RefuseFrom on; the reply, split in two fragments inside its header, can be spoilt.
struct Ip6Stack {
  Ip6Stack() {
    // The child enters the list before it is installed, because the interface pointer must be its
    // final address. Its handle is noted afterwards, as the installation may be what creates it.
    Binding.CreateChild = [](EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE* Handle) {
      Ip6Child& New = static_cast<Service*>(This)->Owner->Children.emplace_back(*static_cast<Service*>(This)->Owner);
      EFI_STATUS Status = gBS->InstallProtocolInterface(Handle, &EFI_IP6_PROTOCOL::Guid, EFI_NATIVE_INTERFACE,
                                                        static_cast<EFI_IP6_PROTOCOL*>(&New));
      New.Handle = *Handle;
      return Status;
    };
    Binding.DestroyChild = [](EFI_SERVICE_BINDING_PROTOCOL* This, EFI_HANDLE Handle) -> EFI_STATUS {
      auto& Children = static_cast<Service*>(This)->Owner->Children;
      const auto Doomed = std::ranges::find(Children, Handle, &Ip6Child::Handle);
      if (Doomed == Children.end())
        return EFI_INVALID_PARAMETER;
      // The interface goes before the object, or the handle would for a moment offer a protocol
      // that no longer exists.
      TRY(gBS->UninstallProtocolInterface(Handle, &EFI_IP6_PROTOCOL::Guid, static_cast<EFI_IP6_PROTOCOL*>(&*Doomed)));
      Children.erase(Doomed);
      return EFI_SUCCESS;
    };
    Config.GetData = [](EFI_IP6_CONFIG_PROTOCOL* This, EFI_IP6_CONFIG_DATA_TYPE Type, UINTN* Size, void* Data) {
      if (Type != Ip6ConfigDataTypeInterfaceInfo)
        return EFI_NOT_FOUND;
      const Settings& Self = *static_cast<const Settings*>(This);
      // The link-local address comes first, so a ping that simply took the first entry would be
      // caught.
      const EFI_IP6_ADDRESS_INFO Addresses[] = {{kLinkLocal, 64}, {kGlobal, 64}};
      const UINTN Needed = sizeof(EFI_IP6_CONFIG_INTERFACE_INFO) + sizeof(Addresses);
      // The size is tested before NotStarted, so a caller that asks for the size first sees the
      // failure on its second call.
      if (*Size < Needed) {
        *Size = Needed;
        return EFI_BUFFER_TOO_SMALL;
      }
      if (Self.Owner->NotStarted)
        return EFI_NOT_STARTED;
      auto* const Info = static_cast<EFI_IP6_CONFIG_INTERFACE_INFO*>(Data);
      *Info = {.Name = u"eth0", .HwAddressSize = 6, .AddressInfoCount = 2};
      // The address list lies right behind the record in the caller's buffer, which is why Needed
      // covers both.
      Info->AddressInfo = reinterpret_cast<EFI_IP6_ADDRESS_INFO*>(Info + 1);
      std::ranges::copy(Addresses, Info->AddressInfo);
      return EFI_SUCCESS;
    };
  }

  // The back pointer lets a function that is given just This find the stack. It holds the stack's
  // address, so the stack must not be copied or moved.
  struct Service : EFI_IP6_SERVICE_BINDING_PROTOCOL {
    Ip6Stack* Owner;
  } Binding{{}, this};
  struct Settings : EFI_IP6_CONFIG_PROTOCOL {
    Ip6Stack* Owner;
  } Config{{}, this};

  // A list, because its elements keep their addresses while others come and go, and installed
  // interfaces point at them.
  std::list<Ip6Child> Children;
  bool NotStarted = false;
  // The first sequence number that is refused. The default is beyond what these tests reach.
  UINT16 RefuseFrom = MAX_UINT16;
  EFI_STATUS Refusal = EFI_DEVICE_ERROR;
  std::function<void(EFI_IP6_HEADER&, Octets&)> Spoil = [](EFI_IP6_HEADER&, Octets&) {};
  // Kept here as well as in the child, because the children are gone when a test looks.
  std::optional<EFI_IP6_CONFIG_DATA> LastConfig;
  std::vector<Octets> Sent;
};

// Defined after Ip6Stack because the functions use its members. Entry points that ping is not
// expected to need answer as unsupported.
Ip6Child::Ip6Child(Ip6Stack& Owner) : EFI_IP6_PROTOCOL{}, Stack(Owner) {
  GetModeData = kUnsupported;
  Groups = kUnsupported;
  Routes = kUnsupported;
  Neighbors = kUnsupported;
  Poll = [](EFI_IP6_PROTOCOL*) { return EFI_SUCCESS; };
  Configure = [](EFI_IP6_PROTOCOL* This, const EFI_IP6_CONFIG_DATA* Data) {
    ChildOf(This).Config = *Data;
    ChildOf(This).Stack.LastConfig = *Data;
    return EFI_SUCCESS;
  };
  Receive = [](EFI_IP6_PROTOCOL* This, EFI_IP6_COMPLETION_TOKEN* Token) {
    Ip6Child& Self = ChildOf(This);
    // A second receive is refused until the first has been completed or cancelled.
    if (Self.Receiver != nullptr)
      return EFI_ACCESS_DENIED;
    Self.Receiver = Token;
    return EFI_SUCCESS;
  };
  Cancel = [](EFI_IP6_PROTOCOL* This, EFI_IP6_COMPLETION_TOKEN* Token) {
    Ip6Child& Self = ChildOf(This);
    if (Token != Self.Receiver)
      return EFI_NOT_FOUND;
    // The slot is freed before the event is signalled, so that a notification function could post
    // a new receive at once.
    Self.Receiver = nullptr;
    Token->Status = EFI_ABORTED;
    Token->Packet.RxData = nullptr;
    return gBS->SignalEvent(Token->Event);
  };
  // Records the request, completes the send and then delivers the reply to the waiting receive,
  // all before returning. The caller must therefore cope with a reply that arrives while it is
  // still inside the call.
  Transmit = [](EFI_IP6_PROTOCOL* This, EFI_IP6_COMPLETION_TOKEN* Token) {
    Ip6Child& Self = ChildOf(This);
    const EFI_IP6_TRANSMIT_DATA& Data = *Token->Packet.TxData;
    const auto* const Bytes = static_cast<const UINT8*>(Data.FragmentTable[0].FragmentBuffer);
    Octets Message(Bytes, Bytes + Data.FragmentTable[0].FragmentLength);
    EXPECT_EQ(Data.FragmentCount, 1);
    EXPECT_EQ(Data.DataLength, Message.size());
    // Recorded before the refusal, so Sent also holds the requests that were turned away.
    Self.Stack.Sent.push_back(Message);
    // Bytes 6 and 7 are the sequence number, low byte first: 2, 0 is request 2. A refused token is
    // neither completed nor signalled.
    if ((Message[6] | Message[7] << 8) >= Self.Stack.RefuseFrom)
      return Self.Stack.Refusal;
    Token->Status = EFI_SUCCESS;
    gBS->SignalEvent(Token->Event);
    // With nobody waiting the send still succeeds and no reply is made.
    if (Self.Receiver == nullptr)
      return EFI_SUCCESS;

    // Turns the echo request, type 128, into an echo reply. The rest is sent back unchanged.
    Message[0] = 129;
    // The reply seems to come from the address that was pinged. Its hop limit of 64 is what ping
    // prints as ttl.
    Self.Header = {.NextHeader = 58, .HopLimit = 64, .SourceAddress = Self.Config->DestinationAddress};
    // Spoiling comes before the copy and the size, so a shortened message still has lengths that
    // agree with it.
    Self.Stack.Spoil(Self.Header, Message);
    Self.Reply = Message;
    const UINT32 Size = Self.Reply.size();
    // The record itself has one fragment entry, and the second needs the extra space.
    Self.RxStorage.assign(sizeof(EFI_IP6_RECEIVE_DATA) + sizeof(EFI_IP6_FRAGMENT_DATA), 0);
    auto* const Received = reinterpret_cast<EFI_IP6_RECEIVE_DATA*>(Self.RxStorage.data());
    *Received = {.RecycleSignal = Self.Recycle.Get(),
                 .HeaderLength = 40,
                 .Header = &Self.Header,
                 .DataLength = Size,
                 .FragmentCount = 2};
    // The cut after five bytes falls inside the 8-byte ICMPv6 header, so a reader that looks at
    // just the first fragment misses the sequence number.
    Received->FragmentTable[0] = {5, Self.Reply.data()};
    (&Received->FragmentTable[0])[1] = {Size - 5, Self.Reply.data() + 5};
    // Emptied before the signal, because the notification may post the next receive on this child.
    EFI_IP6_COMPLETION_TOKEN* const Waiting = std::exchange(Self.Receiver, nullptr);
    Waiting->Status = EFI_SUCCESS;
    Waiting->Packet.RxData = Received;
    gBS->SignalEvent(Waiting->Event);
    return EFI_SUCCESS;
  };
}

struct Ip6Ping : NetworkCommands {
  void SetUp() override {
    // The base comes first, as the card whose handle is used below must exist.
    NetworkCommands::SetUp();
    Install<EFI_IP6_SERVICE_BINDING_PROTOCOL>(&Stack.Binding, Nic());
    Install<EFI_IP6_CONFIG_PROTOCOL>(&Stack.Config, Nic());
  }
  void TearDown() override {
    NetworkCommands::TearDown();
    // Each ping has to destroy the children it created, also when it failed.
    EXPECT_TRUE(Stack.Children.empty());
  }

  Ip6Stack& Stack = Keep<Ip6Stack>();
};

TEST_F(Ip6Ping, SendsFromTheFirstAddressThatIsNotLinkLocal) {
  EXPECT_EQ(WithoutTimes(Shell("ping -_ip6 -n 2 -l 24 2001:db8::1")),
            "Ping 2001:db8::1 24 data bytes.\n"
            "24 bytes from 2001:db8::1 : icmp_seq=1 ttl=64 time~ms\n"
            "24 bytes from 2001:db8::1 : icmp_seq=2 ttl=64 time~ms\n"
            "\n2 packets transmitted, 2 received, 0% packet loss, time ms\n"
            "\nRtt(round trip time) min=~ms max=~ms avg=~ms\n");
  ASSERT_TRUE(Stack.LastConfig);
  EXPECT_EQ(Stack.LastConfig->DefaultProtocol, 58);
  // This is the limit for outgoing packets and differs from the reply's 64, so the two cannot be
  // mixed up.
  EXPECT_EQ(Stack.LastConfig->HopLimit, 128);
  EXPECT_EQ(Stack.LastConfig->StationAddress, kGlobal);
  EXPECT_EQ(Stack.LastConfig->DestinationAddress, kTarget);
  ASSERT_EQ(Stack.Sent.size(), 2);
  // The header of the second request: type 128, code 0, then checksum and identifier left at zero,
  // and sequence number 2 with its low byte first.
  EXPECT_EQ(Octets(Stack.Sent[1].begin(), Stack.Sent[1].begin() + 8), (Octets{128, 0, 0, 0, 0, 0, 2, 0}));

  // A link-local target does not say which interface it is on, so a source address must be given.
  EXPECT_EQ(Shell("ping -_ip6 fe80::9"), "Ping: Require source interface option\n");
  // The final 1 begins the "16 bytes from" line, so a timeout would not match.
  EXPECT_TRUE(Shell("ping -_ip6 -n 1 -s fe80::2 fe80::9").starts_with("Ping fe80::9 16 data bytes.\n1"));
  EXPECT_EQ(Stack.LastConfig->StationAddress, kLinkLocal);
  // The interface has 2001:db8::2 but not ::7, and a source that is on no interface is reported
  // like having no interface.
  Expect(
      {{"ping -_ip6 -s 2001:db8::7 2001:db8::1", "ping: No configured interfaces were found.\n", SHELL_ACCESS_DENIED}});
  Stack.NotStarted = true;
  Expect({{"ping -_ip6 2001:db8::1", "ping: No configured interfaces were found.\n", SHELL_ACCESS_DENIED}});
}

TEST_F(Ip6Ping, IgnoresWhatIsNoReplyOfItsOwn) {
  // Each entry breaks one thing in a good reply: the next header, the source, the type, the code,
  // the first byte after the ICMPv6 header, and the length.
  const std::function<void(EFI_IP6_HEADER&, Octets&)> Spoilers[] = {
      [](EFI_IP6_HEADER& Header, Octets&) { Header.NextHeader = 59; },
      [](EFI_IP6_HEADER& Header, Octets&) { Header.SourceAddress = kGlobal; },
      [](EFI_IP6_HEADER&, Octets& Message) { Message[0] = 128; },
      [](EFI_IP6_HEADER&, Octets& Message) { Message[1] = 1; },
      [](EFI_IP6_HEADER&, Octets& Message) { Message[8] ^= 1; },
      [](EFI_IP6_HEADER&, Octets& Message) { Message.pop_back(); },
  };
  for (const auto& Spoil : Spoilers) {
    Stack.Spoil = Spoil;
    // The spoilt reply uses up the one request without being counted, so it times out and the
    // round trip lines are left out.
    EXPECT_EQ(Shell("ping -_ip6 -n 1 2001:db8::1"),
              "Ping 2001:db8::1 16 data bytes.\nEcho request sequence 1 timeout.\n"
              "\n1 packets transmitted, 0 received, 100% packet loss, time 0ms\n");
  }
}

TEST_F(Ip6Ping, ARequestThatCannotBeSentIsLost) {
  // The first request succeeds and the other two are lost, without ending the run. Two of three is
  // 66.7 percent, printed as 67.
  Stack.RefuseFrom = 2;
  EXPECT_EQ(WithoutTimes(Shell("ping -_ip6 -n 3 2001:db8::1")),
            "Ping 2001:db8::1 16 data bytes.\n"
            "16 bytes from 2001:db8::1 : icmp_seq=1 ttl=64 time~ms\n"
            "Echo request sequence 2 did not complete successfully.\n"
            "Echo request sequence 3 did not complete successfully.\n"
            "\n3 packets transmitted, 1 received, 67% packet loss, time ms\n"
            "\nRtt(round trip time) min=~ms max=~ms avg=~ms\n");

  Stack.RefuseFrom = 1;
  // When even the first request is refused, "not ready" still counts as a loss, and the command
  // itself succeeds.
  Stack.Refusal = EFI_NOT_READY;
  EXPECT_EQ(Shell("ping -_ip6 -n 2 2001:db8::1"),
            "Ping 2001:db8::1 16 data bytes.\n"
            "Echo request sequence 1 did not complete successfully.\n"
            "Echo request sequence 2 did not complete successfully.\n"
            "\n2 packets transmitted, 0 received, 100% packet loss, time 0ms\n");
  EXPECT_EQ(LastError(), SHELL_SUCCESS);

  // A different error on the first request ends the ping at once, although the same error was a
  // mere loss when it began with the second.
  Stack.Refusal = EFI_DEVICE_ERROR;
  Expect({{"ping -_ip6 2001:db8::1",
           "Ping 2001:db8::1 16 data bytes.\nping: Network function failed with Device Error\n", SHELL_ACCESS_DENIED}});
}

}  // namespace
