// The names and values of option variables, and the order variables that go with them.
#include "lib/loadoption/Order.h"
#include "tests/support/Hex.h"
#include "tests/support/MachineTest.h"

namespace {

// Active, "A", Pci(2,1).
const std::string kOption = "01000000 0A00 4100 0000 010106000102 7FFF0400";

// Tests how boot and driver options are named, encoded, numbered, stored, removed and collected.
// The helpers write and compare variables as hexadecimal, so each test sets up an exact state and
// checks the bytes afterwards. The later tests make single variable writes or allocations fail,
// and check that the order variable and the options still agree. A variable that does not exist
// reads as empty, so comparing with an empty string checks that it is absent.
struct LoadOptions : MachineTest {
  static void Store(const CHAR16* Name, const std::string& Hex) {
    WriteVariable(Name, EFI_GLOBAL_VARIABLE, kVariableNvBsRt, FromHex(Hex));
  }
  static bool Holds(const CHAR16* Name, const std::string& Hex) {
    return ToVector(PlatGlobalVariableReadAlloc(Name).value_or(Buffer())) == FromHex(Hex);
  }
  static Result<LoadOptionRecord> Decode(const std::string& Hex, UINT16 Number = 0) {
    return DecodeLoadOption({LoadOptionTypeBoot, Number}, FromHex(Hex));
  }
};

TEST_F(LoadOptions, ANameIsAPrefixAndFourUpperCaseDigits) {
  for (const TextView Name :
       {u"Boot000a", u"Boot00A", u"Boot", u"Boot000A0", u"BootNext", u"boot0001", u"Key0001", u""})
    EXPECT_FALSE(ParseOptionVariableName(Name)) << ToUtf8(Name);
  // The kind is the position of the prefix among the four option types, and the digits are
  // hexadecimal: 1000 is 4096.
  for (const auto& [Name, Kind, Number] : {std::tuple(u"Driver00FF", 0, 255),
                                           {u"SysPrep1000", 1, 4096},
                                           {u"Boot000A", 2, 10},
                                           {u"PlatformRecoveryFFFF", 3, 65535}}) {
    const OptionIdentity Parsed = ParseOptionVariableName(Name).value();
    EXPECT_EQ(std::pair(int{Parsed.Kind}, int{Parsed.Number}), std::pair(Kind, Number));
    EXPECT_EQ(OptionVariableName(Parsed.Kind, Parsed.Number).View(), Name);
  }
}

TEST_F(LoadOptions, AValueIsWrittenBackAsItWasAndAMalformedOneIsRefused) {
  // The path length of 0x14 covers two complete paths of 10 bytes each, the description is empty,
  // and AA is optional data. All of it must survive.
  const std::string TwoPaths = "09000000 1400 0000 010106000102 7FFF0400 010106000304 7FFF0400 AA";
  for (const std::string& Hex : {kOption, kOption + "AABBCC", TwoPaths})
    EXPECT_EQ(ToVector(*EncodeLoadOption(*Decode(Hex))), FromHex(Hex));
  const auto Option = Decode(kOption + "AABBCC");
  EXPECT_EQ(Option->Description.View(), u"A");
  EXPECT_EQ(ToVector(Option->OptionalData), FromHex("AABBCC"));

  // After the empty value and one without a description come: a description with no end, a path
  // length of 0, one that is longer than the data, one that cuts off the end node, and nodes whose
  // own length is 0 or 2, less than their header of 4.
  for (const char* Hex : {"", "01000000 0400", "01000000 0400 4100 41", "01000000 0000 0000 7FFF0400",
                          "01000000 0500 0000 7FFF0400", "01000000 0900 0000 010106000102 7FFF0400",
                          "01000000 0800 0000 01010000 7FFF0400", "01000000 0A00 0000 0101 0200 0400 7FFF0400"})
    EXPECT_EQ(StatusOf(Decode(Hex)), EFI_INVALID_PARAMETER) << Hex;
}

TEST_F(LoadOptions, TheTwoRulesForAFreeNumber) {
  // Numbers 0, 1 and 3 are in the order, 2 and 5 exist without being listed, and 4 is named only
  // by BootNext. The first rule passes over them all and arrives at 6.
  Store(u"BootOrder", "0000 0100 0300");
  Store(u"Boot0002", kOption);
  Store(u"BootNext", "0400");
  Store(u"Boot0005", "0100");
  const LoadOptionRecord Same = *Decode(kOption), Other = *Decode(kOption + "AA");
  EXPECT_EQ(PickFreeOptionNumber(LoadOptionTypeBoot).value(), 6);
  EXPECT_EQ(PickFreeOptionNumber(LoadOptionTypeBoot, &Other).value(), 6);
  // An unlisted option with the very same value may be used again, so 2 is free for Same but not
  // for Other.
  EXPECT_EQ(PickFreeOptionNumber(LoadOptionTypeBoot, &Same).value(), 2);
  // The second rule does not look at BootNext, so it gives 4.
  EXPECT_EQ(PickUnusedBmmOptionNumber(LoadOptionTypeBoot).value(), 4);
  // An unsorted order with an odd byte at its end must not change the result.
  Store(u"BootOrder", "0300 0200 0100 0000 05");
  EXPECT_EQ(PickFreeOptionNumber(LoadOptionTypeBoot).value(), 6);

  // All 65536 numbers are taken, so a search must end with an error and not wrap around to 0.
  std::vector<UINT16> All;
  while (All.size() < 0x10000)
    All.push_back(All.size());
  WriteOptionOrder(LoadOptionTypeDriver, All);
  EXPECT_EQ(StatusOf(PickFreeOptionNumber(LoadOptionTypeDriver)), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(StatusOf(PickUnusedBmmOptionNumber(LoadOptionTypeDriver)), EFI_OUT_OF_RESOURCES);
}

TEST_F(LoadOptions, StoringAndRemovingKeepTheOrderAndTheOptionsInStep) {
  Store(u"BootOrder", "0100 0200 0100");
  LoadOptionRecord Listed = *Decode(kOption, 2);
  EXPECT_EQ(StoreNewLoadOption(Listed), EFI_ALREADY_STARTED);
  LoadOptionRecord Option = *Decode(kOption, 0xB), Long = *Decode(kOption, 0xB);
  // Storing a new option takes two writes. Whichever of them fails, neither the option nor a
  // changed order may stay behind.
  for (const UINT64 Nth : {1, 2}) {
    FailVariableWrite(Nth);
    EXPECT_EQ(StoreNewLoadOption(Option), EFI_DEVICE_ERROR);
  }
  // The path grows to 10 + 4 + 65522 = 65536 bytes, one more than its 16-bit length field can
  // hold.
  Long.FilePath = *PlatDevicePathAppendNode(Long.FilePath, 1, 4, std::vector<UINT8>(0x10000 - 14));
  EXPECT_EQ(StoreNewLoadOption(Long), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(Holds(u"BootOrder", "0100 0200 0100") && Holds(u"Boot000B", "") && Holds(u"Boot0002", ""));

  EXPECT_SUCCESS(StoreNewLoadOption(Option));
  FailVariableWrite(1);
  EXPECT_EQ(RemoveLoadOption(0xB, LoadOptionTypeBoot), EFI_DEVICE_ERROR);
  EXPECT_TRUE(Holds(u"BootOrder", "0100 0200 0100 0B00") && Holds(u"Boot000B", kOption));
  EXPECT_SUCCESS(RemoveLoadOption(0xB, LoadOptionTypeBoot));
  // Boot0001 has no variable, hence the error, but its first entry still leaves the order. The
  // duplicate further on stays.
  EXPECT_EQ(RemoveLoadOption(1, LoadOptionTypeBoot), EFI_NOT_FOUND);
  EXPECT_TRUE(Holds(u"BootOrder", "0200 0100") && Holds(u"Boot000B", ""));
}

TEST_F(LoadOptions, CollectingDropsOnlyWhatIsMissingOrMalformed) {
  // Each round sets up the same state and fails one allocation later than the last, until a round
  // needs fewer than Nth and succeeds.
  for (UINT64 Nth = 1, Done = false; !Done; ++Nth) {
    Store(u"BootOrder", "0300 0100 0200 0000");
    Store(u"Boot0000", kOption);
    Store(u"Boot0002", "0100");
    Store(u"Boot0003", kOption);
    // The debug output keeps growing over the rounds, so only what this round adds is compared.
    const UINTN Reported = DebugOutput().size();
    FailAllocation(Nth);
    const auto Options = CollectLoadOptions();
    FailAllocation(0);
    Done = Options.has_value();
    if (Done)
      EXPECT_EQ(DebugOutput().substr(Reported),
                "[Bds] Boot0001 doesn't exist - Update ****Order variable to remove the reference!!\r\n"
                "[Bds] Boot0002 doesn't exist - Update ****Order variable to remove the reference!!\r\n");
    // The order loses 1, which is missing, and 2, which is malformed, but only when the collection
    // succeeds. A failed round must leave it whole.
    EXPECT_TRUE(Holds(u"BootOrder", Done ? "0300 0000" : "0300 0100 0200 0000")) << Nth;
    EXPECT_TRUE(Holds(u"Boot0002", Done ? "" : "0100") && Holds(u"Boot0000", kOption) && Holds(u"Boot0003", kOption));
    // The options come in the sequence of the order variable, not by number, so 3 is in front of
    // 0.
    EXPECT_TRUE(!Done || (Options->size() == 2 && Options->front().OptionNumber == 3));
  }
}

}  // namespace
