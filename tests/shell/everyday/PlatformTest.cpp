// The commands that act on the platform: the clock, the counter and reset.
#include <sstream>

#include "lib/base/Variable.h"
#include "tests/support/shell/CommandTest.h"

namespace {

// Drives the clock commands, the monotonic counter and reset, and checks both the text shown and
// what reached the firmware's runtime services. ClockTest reads the clock directly through gRT, so
// a test can tell a value that was stored from one that was merely printed. Clock settings carry
// over from one command to the next within a test. Where a service must fail or be recorded, its
// gRT entry is replaced by a lambda, and the clock entries are put back before the test ends.
struct ClockTest : CommandTest {
  // The status is dropped, so the result counts only while gRT->GetTime works.
  static EFI_TIME Clock() {
    EFI_TIME Time{};
    gRT->GetTime(&Time, nullptr);
    return Time;
  }
  // Switch brings its own leading blank: "timezone", " -s" and "5" run "timezone -s 5", while the
  // message names the command alone.
  void ExpectRefused(const std::string& Command, std::string Switch, std::initializer_list<const char*> Values) {
    for (const std::string Value : Values)
      Expect({{Command + Switch + ' ' + Value, Command + ": Invalid argument - '" + Value + "'\n",
               SHELL_INVALID_PARAMETER}});
  }
};

TEST_F(ClockTest, Date) {
  // The hour is set first so that the last check can show that date leaves it alone. Two-digit
  // years fall in both centuries: 98 is 1998 and 24 is 2024, a leap year.
  Expect({{"time 12:00", ""}, {"date 1/2/98", ""}, {"date", "01/02/1998\n"}, {"date 2/29/24", ""}});
  // The large numbers would pass if cut to the width of their fields: 257 becomes 1 in a byte, and
  // 67561 becomes 2025 in 16 bits.
  ExpectRefused("date", "",
                {"1/1", "1-1-2025", "2/30/2024", "257/1/2025", "1/257/2025", "1/1/67561", "1//2025", "1/1/"});
  // The date set before the refusals still stands.
  Expect({{"date -sfo", "ShellCommand,\"date\"\nDate,\"29\",\"02\",\"2024\"\n"}});
  EXPECT_EQ(Clock().Hour, 12);
}

TEST_F(ClockTest, Time) {
  Expect({{"time 13:05:09 -tz 60 -d 3", ""}, {"time", "13:05:09 (UTC+01:00)\n"}});
  // The firmware counts the other way: UTC+01:00 is stored as -60.
  EXPECT_EQ(Clock().TimeZone, -60);
  // Seconds left out become 0, and the daylight flags stay as the command before set them.
  Expect({{"time 9:51 -tz -210", ""}, {"time -d", "09:51:00 (UTC-03:30) DST: Affected and Adjusted\n"}});
  ExpectRefused("time", "", {"25:00", "257:00", "1:256", "1:1:256", "9", "9:", "1:2:3:4"});
  // 65596 is 65536 + 60 and would look like a good offset in 16 bits. Both bad flags are reported,
  // not just the first.
  Expect({{"time -tz 65596 -d 2", "time: Bad value - '65596' for flag - '-tz'\ntime: Bad value - '2' for flag - '-d'\n",
           SHELL_INVALID_PARAMETER},
          {"time 8:00 -tz _LOCAL -d 0", ""},
          {"time -d", "08:00:00 (LOCAL) DST: Not Affected\n"}});
}

TEST_F(ClockTest, EveryListedZoneCanBeSetByItsOwnOffset) {
  std::istringstream Listing(Shell("timezone -l"));
  int Rows = 0;
  for (std::string Row; std::getline(Listing, Row); ++Rows) {
    // The fourth character tells the rows apart: 'A' comes from LOCAL, a blank from plain UTC, and
    // otherwise it is the sign. A plus is left out, so a row starting "UTC+05:30" gives "05:30".
    const std::string Offset = Row[3] == 'A'   ? "_local"
                               : Row[3] == ' ' ? "0:0"
                                               : (Row[3] == '-' ? "-" : "") + Row.substr(4, 5);
    Expect({{"timezone -s " + Offset, ""}, {"timezone -f", Row + '\n'}});
  }
  // An empty listing would skip the loop and pass unnoticed.
  EXPECT_EQ(Rows, 36);

  Expect({{"timezone", "LOCAL\n"}, {"timezone -s 05:30", ""}});
  // The offset -34:07 is -2047 minutes, stored as 2047, which is EFI_UNSPECIFIED_TIMEZONE and no
  // real zone. 65537 hours would wrap to 1.
  ExpectRefused("timezone", " -s", {"05:15", "5", "00:60", "-34:07", "65537:00"});
  EXPECT_EQ(Clock().TimeZone, -330);
  Expect({{"timezone", "UTC+05:30\n"},
          {"timezone -s 1:00 -l", "timezone: Invalid argument - '-l or -f'\n", SHELL_INVALID_PARAMETER},
          {"time -tz -7", ""}});
  EXPECT_TRUE(Shell("timezone -f > zone").empty());
  EXPECT_EQ(ReadFile("zone"), UnicodeFile("UTC-00:07\r\nNo additional information known."));
}

TEST_F(ClockTest, AClockThatFailsIsReported) {
  StartShell();
  const auto Working = std::exchange(gRT->GetTime, [](auto...) { return EFI_DEVICE_ERROR; });
  for (const std::string Command : {"date", "time", "timezone"})
    Expect({{Command, Command + ": UEFI function 'gRT->GetTime' returned: Device Error\n", SHELL_DEVICE_ERROR}});

  // Each value of the daylight flags has its own words, and one beyond them is the clock's fault.
  static UINT8 Daylight;
  // A plain function pointer takes no captures, so the lambda reads Daylight from a static.
  gRT->GetTime = [](EFI_TIME* Time, EFI_TIME_CAPABILITIES*) {
    *Time = {.Year = 2025, .Month = 1, .Day = 1, .Hour = 1, .TimeZone = EFI_UNSPECIFIED_TIMEZONE, .Daylight = Daylight};
    return EFI_SUCCESS;
  };
  // The value 7 has both known bits, 1 and 2, and an unknown one, 4. The time is already on the
  // line when that is found.
  const std::pair<UINT8, std::string> Flags[] = {
      {0, " DST: Not Affected\n"},
      {1, " DST: Affected\n"},
      {2, " DST: Adjusted\n"},
      {3, " DST: Affected and Adjusted\n"},
      {7, "time: UEFI function 'gRT->GetTime' returned an incorrect value for: TheTime.Daylight (7).\n"}};
  for (const auto& [Value, Words] : Flags) {
    Daylight = Value;
    Expect({{"time -d", "01:00:00 (LOCAL)" + Words}});
  }
  gRT->GetTime = Working;

  const auto Setting = std::exchange(gRT->SetTime, [](auto...) { return EFI_DEVICE_ERROR; });
  // A refusal by the firmware is blamed on the time argument, which is empty when only -tz was
  // given.
  Expect({{"time 9:00", "time: Invalid argument - '9:00'\n", SHELL_INVALID_PARAMETER},
          {"time -tz 60", "time: Invalid argument - ''\n", SHELL_INVALID_PARAMETER},
          {"date 1/1/2025", "date: Invalid argument - '1/1/2025'\n", SHELL_INVALID_PARAMETER},
          {"timezone -s 01:00", "timezone: Invalid argument - '01:00'\n", SHELL_INVALID_PARAMETER}});
  gRT->SetTime = Setting;
}

TEST_F(CommandTest, GetmtcCountsUp) {
  const std::string First = Shell("getmtc");
  // Sixteen hexadecimal digits and the newline.
  EXPECT_EQ(First.size(), 17u);
  EXPECT_EQ(std::stoull(Shell("getmtc"), nullptr, 16), std::stoull(First, nullptr, 16) + 1);
}

TEST_F(CommandTest, ResetPassesItsKindReasonAndRequest) {
  static std::vector<std::pair<EFI_RESET_TYPE, std::u16string>> Resets;
  Resets.clear();
  StartShell();
  // Unlike the real service this one returns, so that several resets can be recorded in one shell.
  // Size is in bytes and counts the terminator.
  gRT->ResetSystem = [](EFI_RESET_TYPE Kind, EFI_STATUS, UINTN Size, const void* Data) {
    Resets.emplace_back(Kind, std::u16string(static_cast<const CHAR16*>(Data), Size / sizeof(CHAR16)));
  };
  const auto Write = [](const CHAR16* Name, const UINT64 Bits) {
    EXPECT_SUCCESS(WriteVariable(Name, EFI_GLOBAL_VARIABLE, kVariableNvBsRt, BytesOf(Bits)));
  };
  const auto Requests = [] { return ReadVariable<UINT64>(u"OsIndications", EFI_GLOBAL_VARIABLE).value_or(0); };

  Expect({{"reset -fwui", "", SHELL_UNSUPPORTED}});
  Write(u"OsIndications", 4);
  Write(u"OsIndicationsSupported", 4);
  Expect({{"reset -fwui", ""}});
  Write(u"OsIndicationsSupported", 5);
  // The refused line must leave no request behind, so OsIndications is still 4 although -fwui is
  // now supported.
  Expect({{"reset -fwui -w -c", "reset: Too many arguments.\n", SHELL_INVALID_PARAMETER}});
  EXPECT_EQ(Requests(), 4u);
  Expect({{"reset -w why -fwui", ""}, {"reset -s off >a said", ""}, {"reset -s >a unsaid", ""}});
  // The request is added to the bits already there: 4 | 1 = 5.
  EXPECT_EQ(Requests(), 5u);
  EXPECT_EQ(ReadFile("said"), "Reset with off (8 bytes)");
  EXPECT_EQ(ReadFile("unsaid"), "Reset with  (0 bytes)");
  // A reason travels with its terminator, so "why" is 4 characters, or 8 bytes. No reason means no
  // data at all.
  const decltype(Resets) Expected = {
      {EfiResetCold, u""}, {EfiResetWarm, {u"why", 4}}, {EfiResetShutdown, {u"off", 4}}, {EfiResetShutdown, u""}};
  EXPECT_EQ(Resets, Expected);
}

}  // namespace
