// The formatter, directive by directive.
#include "lib/base/Debug.h"
#include "lib/base/Endian.h"
#include "lib/base/Text.h"
#include "tests/support/MachineTest.h"

namespace {

using Formatter = MachineTest;

// Checks the text formatter through a table that pairs finished output with the string it must
// equal, then writes into a fixed buffer, and last drives the debug printer and the status
// assertion. The fixture collects what goes to the debug port. That collection grows through a
// test, so a later check still sees the earlier message at its start.
TEST_F(Formatter, Directives) {
  const EFI_TIME Time{.Year = 2024, .Month = 2, .Day = 9, .Hour = 7, .Minute = 5};
  // No terminator follows the three characters, so the precision of 3 passed to %.*a is what must
  // stop the read.
  const CHAR8 Unterminated[] = {'a', 'b', 'c'};
  const struct {
    Text Made;
    TextView Expected;
  } Cases[] = {
      {Format(u"%d|%5d|%-5d|%05d|%.3d|%+d|% d", -7, 42, 42, -42, 5, 1, 1), u"-7|   42|42   |-0042|005|+1| 1"},
      {Format(u"%d|%u|%Ld|%lu", MAX_UINT32, MAX_UINT32, EFI_ERROR_BIT, MAX_UINT64),
       u"-1|4294967295|-9223372036854775808|18446744073709551615"},
      {Format(u"%,d|%,d|%,11Ld|%,Lu", 999, 1000, 1234567, MAX_UINT64),
       u"999|1,000|  1,234,567|18,446,744,073,709,551,615"},
      {Format(u"%x|%4x|%4X|%04x|%x|%016LX", 0xab, 0xab, 0xab, 0xab, 0x1'0000'000F, 0xDF8),
       u"AB|  AB|00AB|00AB|F|0000000000000DF8"},
      {Format(u"%*d|%-*.*s|%.*a", 3, 1, 4, 2, u"wxyz", 3, +Unterminated), u"  1|wx  |abc"},
      {Format(u"%p|%10p", reinterpret_cast<void*>(0x1'2345'6789), nullptr), u"123456789|0000000000"},
      {Format(u"%s|%S|%a|%3c|%c|", Text(u"own"), TextView(u"view").substr(0, 2), "ascii", u'é', 0),
       u"own|vi|ascii|  é||"},
      {Format(u"%s|%g|%t", nullptr, nullptr, nullptr), u"<null string>|<null guid>|<null time>"},
      {Format(u"%g %t", EFI_GLOBAL_VARIABLE, Time), u"8BE4DF61-93CA-11D2-AA0D-00E098032B8C 02/09/2024  07:05"},
      {Format(u"%r|%r|%r|%r", EFI_SUCCESS, EFI_WARN_STALE_DATA, EFI_LOAD_ERROR, EFI_COMPROMISED_DATA),
       u"Success|Warning Stale Data|Load Error|Compromised Data"},
      {Format(u"%r|%r|%r", EFI_WARN_FILE_SYSTEM, EFI_CONNECTION_FIN, EFI_ERROR_BIT), u"00000006|00000068|00000000"},
      {Format(u"a\nb\r\nc\rd%s", u"\n"), u"a\r\nb\r\nc\rd\n"},
      {Format(u"100%%|%H|%d|%", BigEndian<UINT16>(258)), u"100%|H|258|"},
      {Format(u"%s %g %d", 0x1234, u"text"), u"<null string> <null guid> 0"},  // A pattern that lies reads nothing.
  };
  for (const auto& [Made, Expected] : Cases)
    EXPECT_EQ(Made.View(), Expected);
}

TEST_F(Formatter, CutsAtTheBufferButNotInAText) {
  // Room for three digits and the terminator, so 123456 is cut to 123. A Text has no such limit
  // and takes the full width of 1000.
  CHAR16 Small[4];
  EXPECT_EQ(PlatFormatToBuffer(Small, u"%d", 123456), TextView(u"123"));
  EXPECT_EQ(Small[3], 0);
  EXPECT_EQ(Format("%1000a", "x").View(), std::string(999, ' ') + "x");
}

TEST_F(Formatter, DebugPortTakesOnlyEnabledLevels) {
  PlatDebugPrint(DEBUG_INFO, "quiet");
  // One enabled level in the mask is enough: DEBUG_INFO alone printed nothing, but together with
  // DEBUG_WARN it prints.
  PlatDebugPrint(DEBUG_WARN | DEBUG_INFO, "loud %d", 1);
  EXPECT_EQ(DebugOutput(), "loud 1");
  EXPECT_THROW(AssertNoError(EFI_NOT_FOUND, "File.cpp", 7), MachineStop);
  // These two checks leave open what stands between the brackets after ASSERT.
  EXPECT_TRUE(DebugOutput().starts_with("loud 1\r\nASSERT_EFI_ERROR (Status = Not Found)\r\nASSERT ["));
  EXPECT_TRUE(DebugOutput().ends_with("] File.cpp(7): !EFI_ERROR (Status)\r\n"));
}

}  // namespace
