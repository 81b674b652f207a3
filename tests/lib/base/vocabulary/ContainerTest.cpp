// The containers keep their contents when the pool runs out, and the reader stays inside its bytes.
#include "lib/base/List.h"
#include "lib/base/Reader.h"
#include "lib/base/Text.h"
#include "tests/support/MachineTest.h"

namespace {

using Containers = MachineTest;

TEST_F(Containers, AVectorMovesOwnersAndSurvivesAFailedGrowth) {
  Vector<Text> Words;
  for (const TextView Word : {u"d", u"b", u"a"})
    ASSERT_SUCCESS(Words.Insert(0, Text(Word)));
  // The inserts at 0 gave a, b, d, and this makes a, b, c, d. Erasing index 1 later leaves "acd".
  ASSERT_SUCCESS(Words.Insert(2, Text(u"c")));
  FailAllocation(1);
  EXPECT_EQ(Words.Insert(0, Text()), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Words.Reserve(MAX_UINTN / 8), EFI_OUT_OF_RESOURCES);
  Words.Erase(1);
  Text Joined;
  for (const Text& Word : Words)
    Joined.Append(Word);
  EXPECT_EQ(Joined.View(), TextView(u"acd"));
}

TEST_F(Containers, ATextCanBeChangedWithAPieceOfItself) {
  Text Line(u"0123456789");
  // The text grows to 40 characters, of which Replace keeps the first and the last two around
  // "78": 0, 78, 89. The new piece lies in the very buffer being changed.
  Line.Append(Line).Append(Line).Replace(1, 37, Line.View().substr(7, 2)).Insert(0, u"<").Append(u'>', 2);
  EXPECT_EQ(TextView(Line.CStr()), TextView(u"<07889>>"));
  EXPECT_EQ(TextView(Line.Truncate(2).Truncate(9).CStr()), TextView(u"<0"));
}

TEST_F(Containers, ATextRemembersAFailedAppend) {
  Text Line(u"kept");
  FailAllocation(1);
  // "later" is not added either: after a failure the text takes nothing more until Clear.
  Line.Append(u'x', 1000).Append(u"later");
  EXPECT_EQ(Line.Status(), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Line.View(), TextView(u"kept"));
  EXPECT_EQ(Line.Release(), nullptr);
  EXPECT_SUCCESS(Line.Clear().Append(u"anew"));
}

TEST_F(Containers, AListMayLoseTheRecordThatALoopIsAt) {
  struct Number {
    int Value;
    LIST_ENTRY Link{};
  };
  List<Number> Numbers;
  for (const int Value : {1, 2, 3, 4})
    Numbers.Prepend(*Make<Number>(Value));
  std::vector<int> Seen;
  // The loop has to know the next record before its body runs, as the body may unlink the current
  // one.
  for (Number& Each : Numbers) {
    Seen.push_back(Each.Value);
    if (Each.Value % 2 == 0)
      Numbers.Remove(Each);
  }
  EXPECT_EQ(Seen, (std::vector{4, 3, 2, 1}));
  EXPECT_EQ(Numbers.size(), 2u);
  EXPECT_EQ(Numbers.After(*Numbers.First()), Numbers.Last());
}

TEST(CheckedReader, RefusesWhatDoesNotFit) {
  const UINT8 Bytes[] = {0x34, 0x12, 'h', 'i', 0, 'x'};
  // Offset and length add up to 1 when the sum wraps, so a plain check of the sum would let this
  // through.
  EXPECT_FALSE(Slice(ConstByteSpan(Bytes), 2, MAX_UINT64));
  EXPECT_FALSE(ReadAt<UINT32>(Bytes, 3));
  Reader Fields(Bytes);
  // A refused read takes nothing, so the next one still starts at the first byte.
  EXPECT_FALSE(Fields.Read<UINT64>());
  EXPECT_EQ(*Fields.Read<UINT16>(), 0x1234);
  EXPECT_EQ(*Fields.TakeString<CHAR8>(), "hi");
  // Only "x" is left, with no terminator, so it is refused and stays in Rest.
  EXPECT_FALSE(Fields.TakeString<CHAR8>());
  EXPECT_EQ(Fields.Rest().size(), 1u);
}

}  // namespace
