// ping: sends ICMP echo requests through one interface and reports the replies.
#pragma once

#include "shell/commands/network1/Network1.h"

// Declares the ping entry point and builds its texts. Messages that begin with %H%s%N are given to
// Call.Fail without the command name, which Fail supplies itself; the others go through
// FailPlainly or Print, so the prefix decides how a text may be used.
CommandFunction CmdPing;

struct PingMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Ping.man"
  };
  EFI_STRING_ID NeedSource = Add(8, u"%Ping: Require source interface option\r\n");
  EFI_STRING_ID ConfigFailed = Add(9, u"Config %r\r\n");
  EFI_STRING_ID GetDataFailed = Add(10, u"GetData %r\r\n");
  EFI_STRING_ID ReceiveFailed = Add(11, u"Receive %r\r\n");
  EFI_STRING_ID NotSent = Add(12, u"Echo request sequence %d did not complete successfully.\r\n");
  EFI_STRING_ID NoSources = Add(13, u"There are no sources in %s's multicast domain.\r\n");
  EFI_STRING_ID NetworkFailed = Add(14, u"%H%s%N: Network function failed with %r\r\n");
  EFI_STRING_ID NoInterface = Add(15, u"%H%s%N: No configured interfaces were found.\r\n");
  // Takes the target first and then the source, both as the user typed them.
  EFI_STRING_ID NoRoute =
      Add(16, u"There is no route to the destination '%B%s%N' from the source '%B%s%N' was found.\r\n");
  EFI_STRING_ID Start = Add(17, u"Ping %s %d data bytes.\r\n");
  EFI_STRING_ID TimedOut = Add(18, u"Echo request sequence %d timeout.\r\n");
  // The two times are the measured one and the same plus one tick, since the clock cannot tell
  // them apart.
  EFI_STRING_ID Reply = Add(19, u"%d bytes from %s : icmp_seq=%d ttl=%d time%d~%dms\r\n");
  EFI_STRING_ID Summary = Add(20, u"\r\n%d packets transmitted, %d received, %d%% packet loss, time %dms\r\n");
  EFI_STRING_ID RoundTrips = Add(21, u"\r\nRtt(round trip time) min=%d~%dms max=%d~%dms avg=%d~%dms\r\n");
  EFI_STRING_ID Help = AddPage(51, kPage);
};
inline constexpr PingMessages PingText;
