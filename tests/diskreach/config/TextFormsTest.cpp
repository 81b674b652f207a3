// The texts of the settings: addresses, LUNs, ISIDs, port names, masks and the iSCSI name rule.
#include "diskreach/config/Config.h"
#include "diskreach/config/TextForms.h"
#include "tests/support/MachineTest.h"

namespace {

using Ipv4Text = MachineTest;

TEST_F(Ipv4Text, CountsThePrefixOfAContiguousMaskOnly) {
  const struct {
    EFI_IPv4_ADDRESS Mask;
    UINT8 Bits;
  } Cases[] = {{{255, 255, 255, 0}, 24}, {{255, 255, 255, 255}, 32}, {{128, 0, 0, 0}, 1}, {{0, 0, 0, 0}, 0},
               {{255, 0, 255, 0}, 0},    {{255, 255, 255, 254}, 31}, {{0, 0, 0, 255}, 0}};
  for (const auto& [Mask, Bits] : Cases)
    EXPECT_EQ(CountSubnetPrefixBits(Mask), Bits) << int(Mask.Addr[0]) << "." << int(Mask.Addr[3]);
}

using LunText = MachineTest;

// Each group holds up to four hex digits and fills two bytes, high byte first, with missing digits
// and groups read as zero: "4186-9" gives 41 86 00 09. Writing drops leading zeros and trailing
// zero groups, but keeps zero groups that stand before a non-zero one, as in "0-0-0-1".
TEST_F(LunText, ReadsGroupsOfHexDigitsAndWritesTheShortestForm) {
  const struct {
    std::string_view Typed;
    std::optional<IscsiLun> Lun;
    std::u16string_view Shown;
  } Cases[] = {
      {"4186-9", IscsiLun{0x41, 0x86, 0, 0x09}, u"4186-9"},
      {"0", IscsiLun{}, u"0"},
      {"4752-3A4F-6b7e-2F99", IscsiLun{0x47, 0x52, 0x3A, 0x4F, 0x6B, 0x7E, 0x2F, 0x99}, u"4752-3A4F-6B7E-2F99"},
      {"0-0-0-1", IscsiLun{0, 0, 0, 0, 0, 0, 0, 1}, u"0-0-0-1"},
      {"0001-0", IscsiLun{0, 1}, u"1"},
      {"6734-9-156f-127", IscsiLun{0x67, 0x34, 0, 0x09, 0x15, 0x6F, 0x01, 0x27}, u"6734-9-156F-127"},
      {"12345", std::nullopt, {}},
      {"1--2", std::nullopt, {}},
      {"1-2-3-4-5", std::nullopt, {}},
      {"1-2-3-4-", std::nullopt, {}},
      {"1-", std::nullopt, {}},
      {"-1", std::nullopt, {}},
      {"", std::nullopt, {}},
      {"12g", std::nullopt, {}},
  };
  for (const auto& [Typed, Lun, Shown] : Cases) {
    const auto Parsed = ParseLunText(Typed);
    // This has to stop the test on a mismatch, because the lines below take either the error or
    // the value.
    ASSERT_EQ(Parsed.has_value(), Lun.has_value()) << Typed;
    if (!Parsed) {
      EXPECT_EQ(Parsed.error(), EFI_INVALID_PARAMETER) << Typed;
      continue;
    }
    EXPECT_EQ(*Parsed, *Lun) << Typed;
    CHAR16 Field[kLunTextSize];
    EXPECT_EQ(FormatLunText(*Parsed, Field), Shown) << Typed;
  }
  // The widest text is four groups of four digits with three dashes, 19 characters, and
  // kLunTextSize must have room for it.
  CHAR16 Field[kLunTextSize];
  EXPECT_EQ(FormatLunText(IscsiLun{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Field), u"FFFF-FFFF-FFFF-FFFF");
}

using NameText = MachineTest;

TEST_F(NameText, IsidsAndPortNamesAreUpperCaseHex) {
  const UINT8 Isid[6] = {0x0A, 0xBB, 0xCC, 0xF0, 0x79, 0x01};
  CHAR16 Field[kIsidTextSize];
  EXPECT_EQ(FormatIsidText(Isid, Field), u"0ABBCCF07901");

  const UINT8 Mac[] = {0x52, 0x54, 0x00, 0xAB, 0x34, 0x56};
  // A zero second argument leaves the suffix out; otherwise a backslash and four padded hex digits
  // follow, so 5 becomes \0005.
  EXPECT_EQ(FormatPortName(Mac, 0), u"52-54-00-AB-34-56");
  EXPECT_EQ(FormatPortName(Mac, 5), u"52-54-00-AB-34-56\\0005");
  EXPECT_EQ(FormatPortName(Mac, 0xABC), u"52-54-00-AB-34-56\\0ABC");
}

TEST_F(NameText, OnlyLowerCaseIqnNamesPass) {
  const struct {
    std::string_view Name;
    EFI_STATUS Status;
    std::string_view Lowered;
  } Cases[] = {
      {"iqn.2004-05.com.example:disk.1", EFI_SUCCESS, "iqn.2004-05.com.example:disk.1"},
      {"IQN.2004-05.COM.Example:Disk", EFI_SUCCESS, "iqn.2004-05.com.example:disk"},
      {"iqn.", EFI_SUCCESS, "iqn."},
      {"iqn", EFI_PROTOCOL_ERROR, {}},
      {"eui.02004567A425678D", EFI_PROTOCOL_ERROR, {}},
      {"iqn.2004-05.com.example:disk_1", EFI_PROTOCOL_ERROR, {}},
      {"iqn.2004-05.com.example disk", EFI_PROTOCOL_ERROR, {}},
      {{"iqn.a\0b", 7}, EFI_PROTOCOL_ERROR, {}},
      {"", EFI_PROTOCOL_ERROR, {}},
  };
  for (const auto& [Name, Status, Lowered] : Cases) {
    // The check lowers the name in place, so it gets a copy. Copying from the view keeps its
    // length, which carries the seven-byte case past its embedded NUL.
    std::string Copy(Name);
    EXPECT_EQ(CheckIscsiName(Copy), Status) << Name;
    if (Status == EFI_SUCCESS)
      EXPECT_EQ(Copy, Lowered);
  }
}

TEST_F(NameText, NarrowingRefusesWhatDoesNotFit) {
  CHAR8 Field[5] = "keep";
  // Five characters need six bytes with the NUL. Both refusals must leave the earlier content of
  // the field whole.
  EXPECT_EQ(NarrowString(u"abcde", Field), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(NarrowString(u"ab\u0100", Field), EFI_INVALID_PARAMETER);
  EXPECT_STREQ(Field, "keep");
  EXPECT_SUCCESS(NarrowString(u"ab\u00e9d", Field));
  // The literal is split because the hex escape would otherwise take the following d as one more
  // digit.
  EXPECT_STREQ(Field,
               "ab\xe9"
               "d");

  // Widening cuts the text instead of refusing it: four units hold three characters and the NUL.
  CHAR16 Wide[4];
  WidenString("abcdef", Wide);
  EXPECT_EQ(TextView(Wide), u"abc");
}

}  // namespace
