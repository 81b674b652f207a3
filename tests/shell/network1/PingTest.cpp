// ping against the hosts of an in-process wire.
#include "tests/shell/network1/NetworkCommandTest.h"

namespace {

// Checks what ping prints, the status it leaves and how long it takes against simulated hosts. A
// test sets an address, then steers the replies through Decide, Answerer or the wire's Inbound
// hook before it runs the command. Where a whole output with round trips is compared, WithoutTimes
// first takes out the numbers that vary.
struct Ping : NetworkCommands {};

TEST_F(Ping, RefusesBadArguments) {
  SetAddress();
  // The address is already set, so the argument cases are not refused for lack of an interface.
  // The numbers lie one step outside what is accepted elsewhere: 10001 against 10000 requests,
  // 32769 against 32768 bytes and 15 against the default of 16.
  Expect({
      {"ping", "ping: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"ping 10.0.0.1 10.0.0.3", "ping: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"ping -z 10.0.0.1", "ping: Invalid argument - '-z'\n", SHELL_INVALID_PARAMETER},
      {"ping -n 0 10.0.0.1", "ping: Invalid argument - '0'\n", SHELL_INVALID_PARAMETER},
      {"ping -n 10001 10.0.0.1", "ping: Invalid argument - '10001'\n", SHELL_INVALID_PARAMETER},
      {"ping -n many 10.0.0.1", "ping: Invalid argument - 'many'\n", SHELL_INVALID_PARAMETER},
      {"ping -l 15 10.0.0.1", "ping: Invalid argument - '15'\n", SHELL_INVALID_PARAMETER},
      {"ping -l 32769 10.0.0.1", "ping: Invalid argument - '32769'\n", SHELL_INVALID_PARAMETER},
      {"ping -s 10.0.0 10.0.0.1", "ping: Invalid argument - '10.0.0'\n", SHELL_INVALID_PARAMETER},
      {"ping 10.0.0.1x", "ping: Invalid argument - '10.0.0.1x'\n", SHELL_INVALID_PARAMETER},
      {"ping -_ip6 10.0.0.1", "ping: Invalid argument - '10.0.0.1'\n", SHELL_INVALID_PARAMETER},
      {"ping 169.254.5.5", "Ping: Require source interface option\n", SHELL_ACCESS_DENIED},
      {"ping -s 10.0.0.9 10.0.0.1", "ping: No configured interfaces were found.\n", SHELL_ACCESS_DENIED},
      {"ping 192.168.9.9",
       "Ping 192.168.9.9 16 data bytes.\n"
       "There are no sources in 192.168.9.9's multicast domain.\n",
       SHELL_ACCESS_DENIED},
  });
}

TEST_F(Ping, NeedsAnInterfaceWithAnAddressAndMedia) {
  // SetUp connects the driver but gives no address, which yields the same message as a missing
  // medium does below.
  Expect({{"ping 10.0.0.1", "ping: No configured interfaces were found.\n", SHELL_ACCESS_DENIED}});
  SetAddress();
  mWire->SetMedia(false);
  Expect({{"ping 10.0.0.1", "ping: No configured interfaces were found.\n", SHELL_ACCESS_DENIED}});
  // 169.254.0.5 lies outside the link-local range that needs a source, so it is tried.
  EXPECT_TRUE(Shell("ping -n 1 -s 10.0.0.2 169.254.0.5").starts_with("Ping 169.254.0.5 16 data bytes.\n"));
  // U-Boot's adapters cannot tell whether their cable is in.
  mWire->Mode->MediaPresentSupported = FALSE;
  // SetMedia(false) still holds here, yet ping starts: a missing medium counts only where the
  // adapter can report it.
  EXPECT_TRUE(Shell("ping -n 1 10.0.0.1").starts_with("Ping 10.0.0.1 16 data bytes.\n"));
}

TEST_F(Ping, CountsRepliesAndLosses) {
  SetAddress();
  EXPECT_EQ(WithoutTimes(Shell("ping -n 3 -l 40 10.0.0.1")),
            "Ping 10.0.0.1 40 data bytes.\n"
            "40 bytes from 10.0.0.1 : icmp_seq=1 ttl=64 time~ms\n"
            "40 bytes from 10.0.0.1 : icmp_seq=2 ttl=64 time~ms\n"
            "40 bytes from 10.0.0.1 : icmp_seq=3 ttl=64 time~ms\n"
            "\n3 packets transmitted, 3 received, 0% packet loss, time ms\n"
            "\nRtt(round trip time) min=~ms max=~ms avg=~ms\n");
  EXPECT_EQ(LastError(), SHELL_SUCCESS);

  // Only the second request gets a reply that counts.
  const struct {
    // The answer to requests 1 and 3 of a run.
    Answer Others;
  } Cases[] = {{Answer::No}, {Answer::WrongStamp}, {Answer::FromElsewhere}};
  for (const auto& [Others] : Cases) {
    Decide = [Others](UINT16 Sequence) { return Sequence == 2 ? Answer::Yes : Others; };
    // Two of three lost is 66.7 percent and is printed as 67, so the share is rounded and not cut
    // off. The reply to request 2 is listed first because request 1 is given up only after more
    // than five seconds.
    EXPECT_EQ(WithoutTimes(Shell("ping -n 3 10.0.0.1")),
              "Ping 10.0.0.1 16 data bytes.\n"
              "16 bytes from 10.0.0.1 : icmp_seq=2 ttl=64 time~ms\n"
              "Echo request sequence 1 timeout.\n"
              "Echo request sequence 3 timeout.\n"
              "\n3 packets transmitted, 1 received, 67% packet loss, time ms\n"
              "\nRtt(round trip time) min=~ms max=~ms avg=~ms\n")
        << static_cast<int>(Others);
  }
}

TEST_F(Ping, ASilentTargetTimesOutTenTimes) {
  SetAddress();
  // With no reply at all there is no Rtt line and the total is 0ms, so the text holds no varying
  // number and is compared as it stands.
  Decide = [](UINT16) { return Answer::No; };
  // The tenth request leaves about 9 s after the first and is given up a little over 5 s later,
  // hence the bounds of 14 and 17 s below.
  const Duration Start = Now();
  std::string Expected = "Ping 10.0.0.1 16 data bytes.\n";
  for (int Sequence = 1; Sequence <= 10; ++Sequence)
    Expected += "Echo request sequence " + std::to_string(Sequence) + " timeout.\n";
  Expected += "\n10 packets transmitted, 0 received, 100% packet loss, time 0ms\n";
  EXPECT_EQ(Shell("ping 10.0.0.1"), Expected);
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
  // One request a second, and each is given up after more than five.
  EXPECT_GT(Now() - Start, 14s);
  EXPECT_LT(Now() - Start, 17s);
}

TEST_F(Ping, MeasuresTheRoundTrip) {
  SetAddress();
  // The first reply is held back until the second passes, a second later.
  int Replies = 0;
  // The Ethernet header takes 14 bytes and a plain IPv4 header 20, so byte 23 is the IP protocol,
  // 1 for ICMP, and byte 34 the ICMP type, 0 for an echo reply. The length is tested first because
  // shorter frames pass here too, and the counter comes last so that it counts echo replies alone.
  mWire->Inbound = [&Replies](const Frame& Bytes) {
    return Bytes.size() > 34 && Bytes[23] == 1 && Bytes[34] == 0 && ++Replies == 1 ? Wire::Fate::HoldBack
                                                                                   : Wire::Fate::Pass;
  };
  const std::string Output = Shell("ping -n 2 10.0.0.1");
  std::smatch Found;
  ASSERT_TRUE(std::regex_search(Output, Found, std::regex("icmp_seq=1 ttl=64 time([0-9]+)~"))) << Output;
  // The held reply waits for its successor, one sending interval of 1000 ms; 20 ms are allowed for
  // the clock's steps.
  EXPECT_NEAR(std::stoi(Found[1]), 1000, 20) << Output;
  EXPECT_TRUE(Output.find("icmp_seq=2") < Output.find("icmp_seq=1")) << Output;
}

TEST_F(Ping, CountsTicksAgainstAStallThatTakesLongerThanAsked) {
  SetAddress();
  // Static, so that the lambda below reaches it without a capture; only a lambda without captures
  // converts to the plain function pointer the table holds.
  static decltype(gBS->Stall) Real;
  // A fifth is added to each wait: 1000 microseconds asked for become 1200.
  Real = std::exchange(gBS->Stall, [](UINTN Microseconds) { return Real(Microseconds + Microseconds / 5); });
  const std::string Output = WithoutTimes(Shell("ping -n 1 10.0.0.1"));
  gBS->Stall = Real;
  EXPECT_TRUE(Output.contains("\n1 packets transmitted, 1 received, 0% packet loss")) << Output;
}

TEST_F(Ping, AnyHostAnswersForAGroup) {
  SetAddress();
  // The replier differs from the address pinged. For a single host such a reply is ignored, but
  // for a group it counts, and the line names the group.
  Answerer = kNeighbour + 7;
  EXPECT_EQ(WithoutTimes(Shell("ping -n 1 224.0.0.1")),
            "Ping 224.0.0.1 16 data bytes.\n"
            "16 bytes from 224.0.0.1 : icmp_seq=1 ttl=64 time~ms\n"
            "\n1 packets transmitted, 1 received, 0% packet loss, time ms\n"
            "\nRtt(round trip time) min=~ms max=~ms avg=~ms\n");
}

TEST_F(Ping, TheUserNetworkOutlastsFragmentedRequests) {
  mWire->ConnectToGateway();
  Expect({{"ifconfig -s eth0 dhcp", ""}});
  RunFor(3s);
  // 3000 data bytes exceed Ethernet's 1500-byte payload, so each request travels in fragments.
  // Only the number sent is checked here; the short ping after it must get its answer.
  EXPECT_TRUE(Shell("ping -n 2 -l 3000 10.0.2.2").contains("\n2 packets transmitted, "));
  EXPECT_TRUE(Shell("ping -n 1 10.0.2.2").contains("\n1 packets transmitted, 1 received, 0% packet loss"));
}

TEST_F(Ping, SurvivesEveryFailedAllocation) {
  SetAddress();
  Shell("echo -off");
  TypeWithEachAllocationFailing("ping -n 2 -l 100 10.0.0.1\n");
  EXPECT_TRUE(Shell("ping -n 1 10.0.0.1").contains("1 received"));
}

TEST_F(Ping, ABreakStillGivesTheSummary) {
  SetAddress();
  Decide = [](UINT16 Sequence) { return Sequence <= 2 ? Answer::Yes : Answer::No; };
  // The key is set up before the command runs and tied to the second reply's text, so the break
  // comes before a third request is counted.
  Term().Strike(Key::Ctrl('c'), "icmp_seq=2");
  const std::string Output = WithoutTimes(Shell("ping -n 10000 10.0.0.1"));
  EXPECT_TRUE(
      Output.ends_with("\n2 packets transmitted, 2 received, 0% packet loss, time ms\n"
                       "\nRtt(round trip time) min=~ms max=~ms avg=~ms\n"))
      << Output;
  EXPECT_EQ(LastError(), SHELL_SUCCESS);

  // Tied to the heading, the break comes before the first reply. That request counts as sent and
  // lost, but gets no timeout line.
  Term().Strike(Key::Ctrl('c'), "32768 data bytes");
  EXPECT_EQ(Shell("ping -n 10000 -l 32768 10.0.0.1"),
            "Ping 10.0.0.1 32768 data bytes.\n\n1 packets transmitted, 0 received, 100% packet loss, time 0ms\n");
}

}  // namespace
