// ifconfig over Netherd on an in-process wire, and over a double of a driver that is slow to take an address.
#include "lib/base/Event.h"
#include "tests/shell/network1/NetworkCommandTest.h"

namespace {

using Numbers = std::vector<UINT32>;

// Reads the settings back through the driver's protocol, so a test can check what a command did
// without relying on what ifconfig prints.
struct Ifconfig : NetworkCommands {
  // Returns the item as 32-bit words in host order. An item that is unset or cannot be read gives
  // an empty list, so the two look alike to a test.
  Numbers Item(EFI_IP4_CONFIG2_DATA_TYPE Type) {
    auto* const Config = Find<EFI_IP4_CONFIG2_PROTOCOL>(Nic());
    // Room for 16 addresses. An item that does not fit makes GetData fail and reads as empty.
    UINT8 Data[64];
    UINTN Size = sizeof(Data);
    if (EFI_ERROR(Config->GetData(Config, Type, &Size, Data)))
      return {};
    Numbers Values;
    // Addresses are stored with the highest byte first, so the bytes 10, 0, 0, 2 become
    // 0x0A000002. A tail shorter than four bytes is dropped.
    for (size_t At = 0; At + 4 <= Size; At += 4)
      Values.push_back(Data[At] << 24 | Data[At + 1] << 16 | Data[At + 2] << 8 | Data[At + 3]);
    return Values;
  }
  // The policy is a native little-endian integer, which Item reads the wrong way round: a stored 1
  // comes out as 0x01000000 and is swapped back. A missing policy makes at() throw instead of
  // passing for a valid value.
  UINT32 Policy() { return std::byteswap(Item(Ip4Config2DataTypePolicy).at(0)); }
};

constexpr const char* kSeparator = "\n-----------------------------------------------------------------\n";

TEST_F(Ifconfig, RefusesBadArguments) {
  // Interface names are compared with case, an empty name counts as a missing one, and static
  // needs all three of its addresses before any of them is looked at as a setting.
  Expect({
      {"ifconfig", "Flags lack. Please type 'ifConfig -?' for help info.\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -x", "ifconfig: Invalid argument - '-x'\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -l eth0 more", "ifconfig: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -c eth0 -l", "The option '-c' is unsupported now.\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -l -r", "ifconfig: Parameters conflict.\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -r -s eth0 dhcp", "ifconfig: Parameters conflict.\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -s", "Lack interface name.\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -s \"\"", "Lack interface name.\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -s eth0", "Lack interface config option.\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -s eth9 dhcp", "Invalid interface name.\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -s ETH0 dhcp", "Invalid interface name.\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -s eth0 static 10.0.0.5 255.255.255.0", "Lack interface config option.\n", SHELL_INVALID_PARAMETER},
      {"ifconfig -s eth0 static 10.0.0.5 255.255.255.0 10.0.0.256", "Invalid ipv4 address: '10.0.0.256'\n",
       SHELL_INVALID_PARAMETER},
      {"ifconfig -s eth0 dns 10.0.0.53 10.0.53", "Invalid ipv4 address: '10.0.53'\n", SHELL_INVALID_PARAMETER},
  });
  EXPECT_EQ(Policy(), Ip4Config2PolicyStatic);
  EXPECT_EQ(Item(Ip4Config2DataTypeDnsServer), Numbers());
}

TEST_F(Ifconfig, AGatewayMustBeAHostOfTheSubnet) {
  const struct {
    const char* Mask;
    const char* Gateway;
    bool Usable;
  } Cases[] = {
      {"255.255.255.0", "10.0.0.1", true},    {"255.255.255.0", "10.0.0.0", false},
      {"255.255.255.0", "10.0.0.255", false}, {"255.255.255.0", "0.0.0.0", false},
      {"255.255.255.254", "10.0.0.2", true},  {"255.255.255.254", "10.0.0.3", true},
      {"255.255.255.254", "0.0.0.0", false},  {"255.255.255.254", "255.255.255.255", false},
      {"255.255.255.255", "10.0.0.1", false}, {"0.0.0.0", "10.0.0.255", true},
  };
  for (const auto& [Mask, Gateway, Usable] : Cases) {
    // Just the complaint about the gateway is looked for, so a usable case does not depend on what
    // else the command prints.
    const std::string Said = Shell(std::string("ifconfig -s eth0 static 10.0.0.2 ") + Mask + " " + Gateway);
    EXPECT_EQ(Said.contains("Invalid gateway address: '" + std::string(Gateway) + "'\n"), !Usable)
        << Mask << " " << Gateway << ": " << Said;
    if (!Usable)
      EXPECT_EQ(LastError(), SHELL_INVALID_PARAMETER);
  }
}

TEST_F(Ifconfig, SetsAndListsStaticSettings) {
  // One command carries two settings: static takes the next three addresses and dns the ones that
  // remain.
  Expect({{"ifconfig -s eth0 static 10.0.0.2 255.255.255.0 10.0.0.1 dns 10.0.0.53 10.0.0.54", ""}});
  EXPECT_EQ(Item(Ip4Config2DataTypeManualAddress), (Numbers{kStation, kStationMask}));
  EXPECT_EQ(Item(Ip4Config2DataTypeGateway), Numbers{kNeighbour});
  EXPECT_EQ(Item(Ip4Config2DataTypeDnsServer), (Numbers{Ip4(10, 0, 0, 53), Ip4(10, 0, 0, 54)}));

  const std::string Listing = std::string(kSeparator) +
                              "\nname         : eth0\n"
                              "Media State  : Media present\n"
                              "policy       : static\n"
                              "mac addr     : 52:54:00:12:34:56\n"
                              "\nipv4 address : 10.0.0.2\n"
                              "\nsubnet mask  : 255.255.255.0\n"
                              "\ndefault gateway: 10.0.0.1\n"
                              "\n  Routes (2 entries):\n"
                              "    Entry[0]\n"
                              "     Subnet : 10.0.0.0\n"
                              "     Netmask: 255.255.255.0\n"
                              "     Gateway: 0.0.0.0\n"
                              "    Entry[1]\n"
                              "     Subnet : 0.0.0.0\n"
                              "     Netmask: 0.0.0.0\n"
                              "     Gateway: 10.0.0.1\n"
                              "\nDNS server   : \n"
                              "      10.0.0.53\n\n"
                              "      10.0.0.54\n\n" +
                              kSeparator;
  Expect({{"ifconfig -l", Listing}, {"ifconfig -l eth0", Listing}});
  // The cable is pulled after the interface was configured, so the listing has to ask for the
  // media state anew.
  mWire->SetMedia(false);
  EXPECT_TRUE(Shell("ifconfig -l").contains("Media State  : Media disconnected\n"));
  Expect({{"ifconfig -l eth7", "Invalid interface name.\n" + std::string(kSeparator)}});
}

TEST_F(Ifconfig, NamesChooseAmongInterfaces) {
  // The recursive connect starts the whole driver stack on the second card, without which there
  // would be no eth1 to configure.
  const EFI_HANDLE Second = Attach<Wire>(1).Handle();
  ASSERT_SUCCESS(gBS->ConnectController(Second, nullptr, nullptr, TRUE));
  Expect({{"ifconfig -s eth1 static 10.0.1.2 255.255.255.0 10.0.1.1", ""}});
  // Item looks at the first card, which must stay untouched when eth1 is named.
  EXPECT_EQ(Item(Ip4Config2DataTypeManualAddress), Numbers());

  const std::string Both = Shell("ifconfig -l");
  EXPECT_TRUE(Both.contains("name         : eth0\n")) << Both;
  EXPECT_LT(Both.find("name         : eth0\n"), Both.find("name         : eth1\n")) << Both;
  // The lines are matched as one piece, which ties the address to the second card rather than to
  // just any entry.
  EXPECT_TRUE(Both.contains("mac addr     : 52:54:00:12:34:57\n\nipv4 address : 10.0.1.2\n")) << Both;
  const std::string One = Shell("ifconfig -l eth1");
  EXPECT_FALSE(One.contains("eth0")) << One;
  // Each separator has 65 dashes and the rest of the listing has none, so 130 means one separator
  // before the interface and one after it.
  EXPECT_EQ(std::ranges::count(One, '-'), 2 * 65) << One;
}

TEST_F(Ifconfig, SurvivesEveryFailedAllocation) {
  Shell("echo -off");
  TypeWithEachAllocationFailing("ifconfig -s eth0 static 10.0.0.2 255.255.255.0 10.0.0.1 dns 10.0.0.53\nifconfig -l\n");
  // After all the failures the address must be in force and the shell still able to list it.
  EXPECT_TRUE(Shell("ifconfig -l eth0").contains("ipv4 address : 10.0.0.2\n"));
}

TEST_F(Ifconfig, WordsThatRepeatConflictOrAreUnknownAreSkipped) {
  Expect({
      {"ifconfig -s eth0 PeRmAnEnT dhcp", "The option 'PERMANENT' is unsupported now.\n"},
      {"ifconfig -s eth0 static 10.0.0.2 255.255.255.0 10.0.0.1 dhcp",
       "Conflict commands. Bad command dhcp is skipped.\n"},
  });
  // The dhcp that followed static was skipped, so the setting named first stands.
  EXPECT_EQ(Policy(), Ip4Config2PolicyStatic);
  // A bad word does not end the command: bogus is passed over, the first dhcp is carried out and
  // the second is a duplicate. The quoted argument is split again at each blank, so its two blanks
  // yield an empty word, hence the gap in the message.
  Expect({
      {"ifconfig -s eth0 bogus dhcp dhcp",
       "Unknown commands. Bad command bogus is skipped.\nDuplicate commands. Bad command dhcp is skipped.\n"},
      {"ifconfig -s \"eth0  dhcp\"", "Unknown commands. Bad command  is skipped.\n"},
  });
  EXPECT_EQ(Policy(), Ip4Config2PolicyDhcp);
}

TEST_F(Ifconfig, DhcpSettingsOutlastARestart) {
  mWire->ConnectToGateway();
  Expect({{"ifconfig -s eth0 dhcp", ""}});
  // The command merely chooses the policy. The lease arrives while time passes, and the ping below
  // needs it.
  RunFor(3s);
  EXPECT_TRUE(Shell("ifconfig -l").contains("policy       : dhcp\n"));
  EXPECT_EQ(WithoutTimes(Shell("ping -n 1 10.0.2.2")),
            "Ping 10.0.2.2 16 data bytes.\n16 bytes from 10.0.2.2 : icmp_seq=1 ttl=255 time~ms\n"
            "\n1 packets transmitted, 1 received, 0% packet loss, time ms\n"
            "\nRtt(round trip time) min=~ms max=~ms avg=~ms\n");

  // No setting is given after the restart, so the policy and the lease below must come from what
  // was stored before it.
  Restart();
  PowerUp(/*ToGateway=*/true);
  RunFor(3s);
  const std::string Listing = Shell("ifconfig -l");
  EXPECT_TRUE(Listing.contains("policy       : dhcp\n")) << Listing;
  EXPECT_TRUE(Listing.contains("ipv4 address : 10.0.2.15\n")) << Listing;
  EXPECT_TRUE(Listing.contains("default gateway: 10.0.2.2\n")) << Listing;
  EXPECT_TRUE(Listing.contains("DNS server   : \n      10.0.2.3\n")) << Listing;

  // Renewing by name goes through the static policy, so DHCP starts again although it is the policy already.
  mWire->TakeSent();
  Expect({{"ifconfig -r eth0", ""}});
  RunFor(1s);
  const auto Sent = mWire->TakeSent();
  // Looks for a DHCP request: after 14 bytes of Ethernet header, byte 23 is the IP protocol, 17
  // for UDP. With a 20-byte IP header, bytes 36 and 37 are the destination port, 67. The size is
  // tested first so that short frames are not read past their end.
  EXPECT_TRUE(std::ranges::any_of(Sent, [](const Frame& Bytes) {
    return Bytes.size() > 37 && Bytes[23] == 17 && Bytes[36] == 0 && Bytes[37] == 67;
  }));
  EXPECT_EQ(Policy(), Ip4Config2PolicyDhcp);
}

// An interface whose driver takes a manual address only after a while, or never.
struct SlowDriver : EFI_IP4_CONFIG2_PROTOCOL {
  // Entries that are not set here stay null. The lambdas capture nothing, as they must to become
  // plain function pointers, and reach the driver by casting This.
  SlowDriver() : EFI_IP4_CONFIG2_PROTOCOL{} {
    GetData = [](EFI_IP4_CONFIG2_PROTOCOL*, EFI_IP4_CONFIG2_DATA_TYPE Type, UINTN* Size, void* Data) {
      const UINTN Needed = Type == Ip4Config2DataTypeInterfaceInfo ? sizeof(EFI_IP4_CONFIG2_INTERFACE_INFO)
                           : Type == Ip4Config2DataTypePolicy      ? sizeof(UINT32)
                                                                   : 0;
      if (Needed == 0)
        return EFI_NOT_FOUND;
      // A caller may ask with a small buffer first, learn the size and come again.
      if (*Size < Needed) {
        *Size = Needed;
        return EFI_BUFFER_TOO_SMALL;
      }
      // Zero is the static policy, so that item needs no further filling.
      PlatMemZero(Data, Needed);
      if (Type == Ip4Config2DataTypeInterfaceInfo)
        *static_cast<EFI_IP4_CONFIG2_INTERFACE_INFO*>(Data) = {.Name = u"eth5"};
      return EFI_SUCCESS;
    };
    // A manual address is never taken at once: the answer is "not ready", and the watcher is
    // signalled later if a delay is set. Other items succeed immediately, and the gateway is noted
    // so that a test can see whether the command got that far.
    SetData = [](EFI_IP4_CONFIG2_PROTOCOL* This, EFI_IP4_CONFIG2_DATA_TYPE Type, UINTN, const void* Data) {
      auto& Self = *static_cast<SlowDriver*>(This);
      if (Type == Ip4Config2DataTypeGateway)
        Self.Gateway = ToHostOrder(*static_cast<const EFI_IPv4_ADDRESS*>(Data));
      if (Type != Ip4Config2DataTypeManualAddress)
        return EFI_SUCCESS;
      // Timers count in units of 100 ns, so a delay of 2 s, or 2,000,000,000 ns, becomes
      // 20,000,000.
      if (Self.Delay)
        Self.Taken.SetTimer(TimerRelative, Self.Delay->count() / 100);
      return EFI_NOT_READY;
    };
    RegisterDataNotify = [](EFI_IP4_CONFIG2_PROTOCOL* This, EFI_IP4_CONFIG2_DATA_TYPE, EFI_EVENT Event) {
      static_cast<SlowDriver*>(This)->Watcher = Event;
      return EFI_SUCCESS;
    };
    UnregisterDataNotify = [](EFI_IP4_CONFIG2_PROTOCOL* This, EFI_IP4_CONFIG2_DATA_TYPE, EFI_EVENT Event) {
      // Checks that the event being withdrawn is the one that was registered, and clears it so
      // that a late timer has nothing to signal.
      EXPECT_EQ(std::exchange(static_cast<SlowDriver*>(This)->Watcher, nullptr), Event);
      return EFI_SUCCESS;
    };
  }

  void Signal() {
    if (Watcher != nullptr)
      gBS->SignalEvent(Watcher);
  }

  // Empty means that the address is never taken.
  std::optional<Duration> Delay;
  EFI_EVENT Watcher = nullptr;
  UINT32 Gateway = 0;
  EFI_SERVICE_BINDING_PROTOCOL Binding{};
  // Being the last member, it is created after the fields that Signal reads and destroyed before
  // them.
  const ::Event Taken =
      *::Event::Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyMember<&SlowDriver::Signal>, this);
};

TEST_F(Ifconfig, WaitsFiveSecondsForAnAddressThatIsNotReady) {
  auto& Driver = Keep<SlowDriver>();
  const EFI_HANDLE Handle = Install<EFI_IP4_CONFIG2_PROTOCOL>(&Driver);
  // The binding has no functions behind it, so nothing in this test may create a child through it.
  Install(EFI_IP4_PROTOCOL::ServiceBindingGuid, &Driver.Binding, Handle);

  Driver.Delay = 2s;
  Duration Start = Now();
  Expect({{"ifconfig -s eth5 static 10.0.0.5 255.255.255.0 10.0.0.1", ""}});
  // The command must end soon after the signal at 2 s, neither before it nor at the full five
  // seconds.
  EXPECT_GE(Now() - Start, 2s);
  EXPECT_LT(Now() - Start, 3s);
  EXPECT_EQ(Driver.Gateway, kNeighbour);

  Driver.Delay.reset();
  // Cleared so that a gateway written by the second run would show.
  Driver.Gateway = 0;
  Start = Now();
  Expect(
      {{"ifconfig -s eth5 static 10.0.0.5 255.255.255.0 10.0.0.1", "Failed to set address.\n", SHELL_ACCESS_DENIED}});
  EXPECT_GE(Now() - Start, 5s);
  EXPECT_LT(Now() - Start, 6s);
  // The gateway is not set when the address fails, and the watcher must be withdrawn on this path
  // too, since the driver would otherwise keep an event of a finished command.
  EXPECT_EQ(Driver.Gateway, 0);
  EXPECT_EQ(Driver.Watcher, nullptr);
}

}  // namespace
