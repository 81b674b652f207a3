// Options, numbers and the order of names.
#include "lib/base/DevicePathText.h"
#include "shell/library/Arguments.h"
#include "shell/library/Collation.h"
#include "shell/library/Numbers.h"
#include "shell/library/Print.h"
#include "tests/support/MachineTest.h"

namespace {

class Words : public MachineTest {
 protected:
  // Drops the collation protocol after each test, so that none is carried over from one test's
  // machine to the next.
  ~Words() override { ForgetCollationProtocol(); }

  // The values of the options that are present and then the positional arguments, or the word that was refused.
  static std::string Parse(std::initializer_list<const CHAR16*> Argv, bool SignedNumbers = false) {
    // The summary follows the order of this table and not that of the arguments, which is why -f
    // comes before -r below.
    static constexpr OptionSpec kOptions[] = {{u"-f"},
                                              {u"-n", OPTION_VALUE},
                                              {u"-a", OPTION_PREFIX},
                                              {u"-p", OPTION_TWO_VALUES},
                                              {u"-r", OPTION_REST_VALUES},
                                              {u"-z", OPTION_TIME_VALUE}};
    const CHAR16* Problem = nullptr;
    const auto Parsed = ParseCommandArguments(kOptions, Argv, Problem, SignedNumbers);
    if (!Parsed)
      return "refused " + ToUtf8(Problem);

    std::string Summary;
    for (const OptionSpec& Option : kOptions) {
      // Null means that the option came without a value and an empty string that the value was
      // empty, shown as "-n;" and "-n=;".
      const CHAR16* const Value = Parsed->GetFlagValue(Option.Name);
      if (Parsed->HasFlag(Option.Name))
        Summary += ToUtf8(Option.Name) + (Value ? '=' + ToUtf8(Value) : "") + ';';
    }
    for (const CHAR16* const Word : Parsed->Positionals)
      Summary += '[' + ToUtf8(Word) + ']';
    const CHAR16* const Twice = Parsed->CheckDuplicateOptions();
    return Summary + (Twice ? " twice " + ToUtf8(Twice) : "");
  }
};

TEST_F(Words, OptionsTakeWhatTheirKindAsksFor) {
  // Names match without case. The words -? and -b vanish without being refused, while the empty
  // word stays as a positional argument.
  EXPECT_EQ(Parse({u"x", u"-F", u"y", u"-?", u"-b", u""}), "-f;[x][y][]");
  EXPECT_EQ(Parse({u"-n", u"5", u"x"}), "-n=5;[x]");
  EXPECT_EQ(Parse({u"-n", u""}), "-n=;");
  // A known option is not taken as a value, so -n ends up present but without one.
  EXPECT_EQ(Parse({u"-n", u"-f", u"x"}), "-f;-n;[x]");
  // The later value wins. The duplicate check does compare case, so -N after -n goes unreported
  // while a second -n is named.
  EXPECT_EQ(Parse({u"-n", u"1", u"-N", u"2"}), "-n=2;");
  EXPECT_EQ(Parse({u"-n", u"1", u"-n", u"2"}), "-n=2; twice -n");
  EXPECT_EQ(Parse({u"-Ahr", u"x"}), "-a=hr;[x]");
  EXPECT_EQ(Parse({u"-p", u"a", u"b", u"c"}), "-p=a b;[c]");
  // The values run up to the next option and are joined by blanks. As -f takes no value, d is
  // positional.
  EXPECT_EQ(Parse({u"-r", u"a", u"b", u"c", u"-f", u"d"}), "-f;-r=a b c;[d]");
  // A caret is removed when a dash follows, which makes an option-like word positional. Before
  // other text, or alone, it stays.
  EXPECT_EQ(Parse({u"^-file", u"^x", u"^"}), "[-file][^x][^]");
}

TEST_F(Words, WhatLooksLikeAnUnknownOptionIsRefused) {
  for (const CHAR16* const Word : {u"-x", u"+x", u"/5", u"-B", u"-5"})
    EXPECT_EQ(Parse({u"-n", Word}), "refused " + ToUtf8(Word));
  // With signed numbers a leading sign and digit make a value, but the form with a colon suits
  // just the time option -z.
  EXPECT_EQ(Parse({u"-n", u"-5", u"+6", u"-z", u"-1:30"}, true), "-n=-5;-z=-1:30;[+6]");
  EXPECT_EQ(Parse({u"-n", u"-1:30"}, true), "refused -1:30");
}

TEST_F(Words, NumbersConvertOrSayWhyNot) {
  const Failure Invalid(EFI_INVALID_PARAMETER), TooLarge(EFI_DEVICE_ERROR);
  // Plain digits are decimal even after a zero, so 010 is 10, while a hex letter turns 1F into 31
  // unless the form forbids it. The largest 64-bit value still fits, and one more is reported as
  // too large, not as invalid.
  const struct {
    TextView Number;
    NumberForm Form;
    Result<UINT64> Value;
  } Cases[] = {
      {u"010", {}, 10},
      {u"0X1f", {}, 31},
      {u"1F", {}, 31},
      {u"10", kHexadecimal, 16},
      {u"1F", kDecimalUnlessPrefixed, Invalid},
      {u"x5", {}, Invalid},
      {u"", {}, Invalid},
      {u"-7", {}, 0},
      {u"18446744073709551615", {}, MAX_UINT64},
      {u"18446744073709551616", {}, TooLarge},
      {u"0x10000000000000000", {}, TooLarge},
      {u"12 34", {}, Invalid},
      {u"  12 zz", {.StopAtBlank = true}, 12},
      {u"0 5", {.StopAtBlank = true}, 0},
      {u"12:30", {.AllowColons = true}, Invalid},
  };
  for (const auto& [Number, Form, Value] : Cases)
    EXPECT_TRUE(ParseUint64Text(Number, Form) == Value) << ToUtf8(Number);
  // There is no status here: bad text gives the same result as the largest number.
  EXPECT_EQ(ParseUintnText(u"zz"), MAX_UINTN);
}

TEST_F(Words, ReplacementCanSpareWhatACaretProtects) {
  // Without the last argument a caret is plain text, and replaced text is not scanned again: aa,
  // ^, aa, a, -, aa becomes a^aa-a.
  EXPECT_EQ(CopyWithReplacement(u"aa^aaa-aa", u"aa", u"a").View(), u"a^aa-a");
  EXPECT_EQ(CopyWithReplacement(u"%x ^%x %x", u"%x", u"%x!", true).View(), u"%x! ^%x %x!");
  // A protected match is skipped whole, so its closing percent sign cannot open another match with
  // the a% behind it.
  EXPECT_EQ(CopyWithReplacement(u"^%a%a% %a%", u"%a%", u"X", true).View(), u"^%a%a% X");
}

TEST_F(Words, DevicePathsSortByTheirTextWithoutCase) {
  // Paths borrows from Owners, so the raw pointers must stay good when this vector grows and moves
  // its elements.
  std::vector<DevicePath> Owners;
  std::vector<const EFI_DEVICE_PATH_PROTOCOL*> Paths;
  for (const TextView Name : {u"C", u"b", u"d", u"A"})
    Paths.push_back(Owners.emplace_back(*PlatFileDevicePath(nullptr, Name)).Raw());
  Paths.push_back(nullptr);
  // The order is null, A, b, C, d. Comparing with case would put C before b.
  const std::vector Sorted = {Paths[4], Paths[3], Paths[1], Paths[0], Paths[2]};
  SortDevicePathArray(Paths);
  EXPECT_EQ(Paths, Sorted);
}

}  // namespace
