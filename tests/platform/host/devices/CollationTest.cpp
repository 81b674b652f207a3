// The Unicode collation protocol.
#include "platform/host/devices/Collation.h"

#include <gtest/gtest.h>

#include "platform/host/Unicode.h"
#include "tests/platform/host/devices/Bench.h"
#include "uefi/protocol/UnicodeCollation.h"

namespace {

// Attaches the collation device to an otherwise bare machine and reaches it through the protocol
// database, as an image would.
class English : public testing::Test, public Bench {
 protected:
  English() {
    Host.Attach<Collation>();
    System.BootServices->LocateProtocol(&It->Guid, nullptr, reinterpret_cast<void**>(&It));
  }

  EFI_UNICODE_COLLATION_PROTOCOL* It = nullptr;
};

TEST_F(English, Patterns) {
  const struct {
    // Ranges ignore case, a hyphen before the closing bracket stands for itself, and an unclosed
    // bracket matches nothing. The last pattern would keep a matcher that retries every star busy
    // practically forever.
    std::string Text, Pattern;
    bool Matches;
  } Cases[] = {
      {"", "", true},
      {"", "**", true},
      {"", "?", false},
      {"a", "", false},
      {"Boot.EFI", "*.efi", true},
      {"a.efi.bak", "*.efi", false},
      {"abab", "*ab", true},
      {"abc", "a?c*", true},
      {"Q", "[a-z]", true},
      {"5", "[a-z]", false},
      {"-", "[a-]", true},
      {"x1", "[xyz][0-9]", true},
      {"a", "[a", false},
      {"é", "É", true},
      {std::string(80, 'a'), "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", false},
  };
  for (const auto& [Text, Pattern, Matches] : Cases)
    EXPECT_EQ(It->MetaiMatch(It, ToUcs2(Text).c_str(), ToUcs2(Pattern).c_str()), Matches) << Text << " " << Pattern;
}

TEST_F(English, CaseAndShortNames) {
  EXPECT_EQ(It->StriColl(It, u"ärger", u"ÄRGER"), 0);
  EXPECT_LT(It->StriColl(It, u"a", u"B"), 0);
  EXPECT_GT(It->StriColl(It, u"ab", u"A"), 0);

  // The capital of ÿ lies outside Latin-1, ÷ is no letter and ß has no single capital, so these
  // three must stay as they are.
  CHAR16 Text[] = u"aÿ÷ß{Zä";
  It->StrUpr(It, Text);
  EXPECT_EQ(ToUtf8(Text), "Aÿ÷ß{ZÄ");
  It->StrLwr(It, Text);
  EXPECT_EQ(ToUtf8(Text), "aÿ÷ß{zä");

  // The dots reveal what is written: the first call skips space and dot and stores ABCDE, the
  // second stores X_ without a terminator.
  char Fat[] = "......";
  EXPECT_FALSE(It->StrToFat(It, u"a b.cdefg", 5, Fat));
  EXPECT_TRUE(It->StrToFat(It, u"x+", 5, Fat));
  It->FatToStr(It, 6, Fat, Text);
  EXPECT_EQ(ToUtf8(Text), "X_CDE.");
}

}  // namespace
