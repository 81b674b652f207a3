// Values, paths and languages read out of text.
#include "lib/base/Parse.h"

#include <arpa/inet.h>

#include "lib/base/Language.h"
#include "lib/base/Path.h"
#include "tests/support/MachineTest.h"

namespace {

// Feeds text to the parsers for numbers, GUIDs, IP addresses, paths and language lists, and
// compares the results with tables. Address parsing has no table of results: the C library decides
// which texts are valid and which bytes they mean. The path test alone needs the machine fixture,
// and it works in sequence, shortening the same text that it has just cleaned.
TEST(Parse, LenientNumbers) {
  // Parsing stops at the first character that is no digit, so 0x1F is 0 in decimal. Too large a
  // number sticks at MAX_UINT64: the text ending in 614 still fits as decimal, but as hexadecimal
  // its 20 digits need more than 64 bits.
  const struct {
    TextView Number;
    UINT64 Decimal, Hexadecimal;
  } Cases[] = {
      {u" \t0012z", 12, 0x12},
      {u"0x1F", 0, 0x1F},
      {u"x1", 0, 0},
      {u"", 0, 0},
      {u"18446744073709551614", MAX_UINT64 - 1, MAX_UINT64},
      {u"18446744073709551616", MAX_UINT64, MAX_UINT64},
  };
  for (const auto& [Number, Decimal, Hexadecimal] : Cases) {
    EXPECT_EQ(PlatStrDecimalToUint64(Number), Decimal) << ToUtf8(Number);
    EXPECT_EQ(PlatStrHexToUint64(Number), Hexadecimal) << ToUtf8(Number);
  }
}

TEST(Parse, Guids) {
  EXPECT_EQ(*PlatStrToGuid(u"8be4df61-93ca-11d2-aa0d-00e098032b8c"), EFI_GLOBAL_VARIABLE);
  // In turn: nothing at all, one digit short, the last hyphen missing, and a first digit that is
  // not hexadecimal.
  for (const TextView Bad : {u"", u"8be4df61-93ca-11d2-aa0d-00e098032b8", u"8be4df61-93ca-11d2-aa0d00e098032b8c",
                             u"gbe4df61-93ca-11d2-aa0d-00e098032b8c"})
    EXPECT_FALSE(PlatStrToGuid(Bad)) << ToUtf8(Bad);
}

// The C library is the judge of what is an address.
TEST(Parse, Addresses) {
  const auto Compare = [](int Family, const char16_t* Written, const auto& Parsed) {
    UINT8 Expected[16];
    const bool Valid = inet_pton(Family, ToUtf8(Written).c_str(), Expected) == 1;
    // The parser may stop early and hand back a Rest, so a text counts as a whole address only if
    // Rest is empty.
    ASSERT_EQ(Parsed && Parsed->Rest.empty(), Valid) << ToUtf8(Written);
    // The bytes are compared only for valid text, because a failed inet_pton leaves Expected
    // without an address.
    EXPECT_TRUE(!Valid || PlatMemCompare(&Parsed->Address, Expected, sizeof Parsed->Address) == 0) << ToUtf8(Written);
  };
  for (const auto* Written : {u"10.0.2.255", u"1.2.3", u"1.2.3.4.", u"1.2.3.256", u"1..2.3", u"::", u"::1", u"fe80::",
                              u"1:2::7:8", u"1:2:3:4:5:6:7:8", u"1:2:3:4:5:6:7", u"1:2:3:4:5:6:7:8:9", u"1::2::3",
                              u"1:2:3:4::5:6:7:8", u"00001::", u"1:", u":1"}) {
    // Each text goes to both parsers, so an address of one family must also be refused by the
    // other.
    Compare(AF_INET, Written, PlatStrToIpv4(Written));
    Compare(AF_INET6, Written, PlatStrToIpv6(Written));
  }
  EXPECT_EQ(PlatStrToIpv4(u"1.2.3.4/24")->PrefixLength, 24);
  EXPECT_FALSE(PlatStrToIpv4(u"1.2.3.4/33"));
}

using Paths = MachineTest;

TEST_F(Paths, AreCleanedAndShortened) {
  const struct {
    TextView Path, Clean, Shortened;
  } Cases[] = {
      {u"fs0:/a//b/./c", u"fs0:\\a\\b\\c", u"fs0:\\a\\b\\"},
      {u"fs0:\\a\\b\\..", u"fs0:\\a\\", u"fs0:\\"},
      {u"fs0:\\..\\..\\a\\.", u"fs0:\\a\\", u"fs0:\\"},
      {u"fs0:a\\..\\b", u"fs0:b", u"fs0:"},
      {u"\\a\\..\\..", u"\\", u"\\"},
      {u"..\\..\\a\\..b", u"..\\..\\a\\..b", u"..\\..\\a\\"},
      {u"fs0:\\", u"fs0:\\", u"fs0:\\"},
      {u"", u"", u""},
  };
  for (const auto& [Original, Clean, Shortened] : Cases) {
    Text Path(Original);
    PlatPathCleanUp(Path);
    EXPECT_EQ(Path.View(), Clean);
    EXPECT_EQ(PlatPathRemoveLastItem(Path), Clean != Shortened);
    EXPECT_EQ(Path.View(), Shortened);
  }
}

TEST(Languages, TheFirstWishThatCanBeServedWins) {
  constexpr AsciiView Supported = "en-US;fr-FR;fry";
  const struct {
    AsciiView Wanted, Best;
  } Cases[] = {{"fr-FR", "fr-FR"}, {"fr-CA", "fr-FR"}, {"fry", "fry"}, {"f", "en-US"}, {"", "en-US"}};
  // The supported list is itself the second wish, so a first wish that fails ends at en-US. A lone
  // f matches neither fr-FR nor fry.
  for (const auto& [Wanted, Best] : Cases)
    EXPECT_EQ(PlatBestLanguage(Supported, LanguageForm::Rfc4646, {Wanted, Supported}), Best) << Wanted;
  // Codes are compared at steps of three letters: gfr does occur inside engfra, but across two
  // codes.
  EXPECT_EQ(PlatBestLanguage("engfra", LanguageForm::Iso639, {"gfr", "fra"}), "fra");
  EXPECT_EQ(PlatBestLanguage(Supported, LanguageForm::Rfc4646, {"de"}), "");
}

}  // namespace
