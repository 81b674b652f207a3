// dmpstore, and its save file.
#include <filesystem>

#include "lib/base/Text.h"
#include "lib/base/Variable.h"
#include "platform/host/devices/storage/Volume.h"
#include "tests/support/Hex.h"
#include "tests/support/shell/CommandTest.h"

namespace {

constexpr EFI_GUID kVendor = "12345678-1234-1234-1234-123456789ABC"_guid;
const std::string kVendorText = "12345678-1234-1234-1234-123456789ABC";

// CRC-32 as ISO 3309 and UEFI define it, one bit at a time.
UINT32 Crc32(std::string_view Bytes) {
  UINT32 Crc = ~0u;
  for (const char Byte : Bytes) {
    Crc ^= static_cast<UINT8>(Byte);
    for (int Bit = 0; Bit < 8; ++Bit)
      Crc = Crc >> 1 ^ (Crc & 1 ? 0xEDB8'8320u : 0);
  }
  return ~Crc;
}

std::string Little(UINT32 Value) { return {reinterpret_cast<const char*>(&Value), sizeof Value}; }

// One record of a save file, put together by hand.
std::string Record(std::u16string_view Name, UINT32 Attributes, std::string_view Data, bool Terminated = true) {
  std::string NameBytes(reinterpret_cast<const char*>(Name.data()), Name.size() * 2);
  if (Terminated)
    NameBytes += std::string(2, '\0');
  const std::string Covered = Little(NameBytes.size()) + Little(Data.size()) + NameBytes +
                              std::string(reinterpret_cast<const char*>(&kVendor), sizeof kVendor) +
                              Little(Attributes) + std::string(Data);
  return Covered + Little(Crc32(Covered));
}

struct Dmpstore : CommandTest {
  Dmpstore() {
    Set(u"A", kVariableBs, "one");
    Set(u"B", kVariableNvBsRt, std::string("\0\1\2", 3));
    Set(u"C", kVariableBs, "three");
  }
  static void Set(const CHAR16* Name, UINT32 Attributes, std::string_view Data, const EFI_GUID& Vendor = kVendor) {
    ASSERT_SUCCESS(WriteVariable(Name, Vendor, Attributes, BytesOfElements(Data)));
  }
  static std::optional<std::string> Stored(const CHAR16* Name, UINT32* Attributes = nullptr) {
    const auto Value = PlatVariableReadAlloc(Name, kVendor, Attributes);
    return Value ? std::optional(std::string(Value->begin(), Value->end())) : std::nullopt;
  }
  static void DeleteAll() {
    for (const CHAR16* Name : {u"A", u"B", u"C"})
      DeleteVariable(Name, kVendor);
  }
  static std::string Heading(std::string_view Attributes, std::string_view Name, int Size) {
    char Line[160];
    std::snprintf(Line, sizeof Line, "Variable %.*s '%s:%.*s' DataSize = 0x%02X\n", int(Attributes.size()),
                  Attributes.data(), kVendorText.c_str(), int(Name.size()), Name.data(), Size);
    return Line;
  }
  static std::string Dump(std::string_view Hex, std::string_view Characters) {
    return "  00000000: " + std::string(Hex) + std::string(49 - Hex.size(), ' ') + "*" + std::string(Characters) +
           "*\n";
  }
  std::string Guarded(std::string_view Rest) { return "dmpstore -guid " + kVendorText + " " + std::string(Rest); }
  std::string NotFound() { return "dmpstore: No matching variables found. Guid " + kVendorText + "\n"; }
};

TEST_F(Dmpstore, ListsTheLastVariableFirst) {
  const std::string All = Heading("BS", "C", 5) + Dump("74 68 72 65 65", "three") + Heading("NV+RT+BS", "B", 3) +
                          Dump("00 01 02", "...") + Heading("BS", "A", 3) + Dump("6F 6E 65", "one");
  Expect({
      {Guarded(""), All},
      {Guarded("?"), All},
      {Guarded("a"), Heading("BS", "A", 3) + Dump("6F 6E 65", "one")},
      {Guarded("-sfo [AB]"), "ShellCommand,\"dmpstore\"\nVariableInfo,\"B\",\"" + kVendorText +
                                 "\",\"0x7\",\"0x3\",\"000102\"\n" + "VariableInfo,\"A\",\"" + kVendorText +
                                 "\",\"0x2\",\"0x3\",\"6F6E65\"\n"},
  });
  const std::string Everything = Shell("dmpstore -all");
  EXPECT_LT(Everything.find(Heading("BS", "C", 5)), Everything.find(Heading("BS", "A", 3)));

  // The standard's GUID is shown by its name, and is the one taken by default.
  Set(u"Lang", kVariableBs, "x", EFI_GLOBAL_VARIABLE);
  const CHAR16* GuidName = nullptr;
  ASSERT_SUCCESS(ShellProtocol().GetGuidName(&EFI_GLOBAL_VARIABLE, &GuidName));
  const std::string Named = ToUtf8(GuidName);
  EXPECT_EQ(Shell("dmpstore Lang"), "Variable BS '" + Named + ":Lang' DataSize = 0x01\n" + Dump("78", "x"));
  DeleteVariable(u"Lang", EFI_GLOBAL_VARIABLE);
}

// A store that fails part way: what it gave before is shown, and the status is the failure.
TEST_F(Dmpstore, ShowsWhatTheStoreGaveBeforeItFailed) {
  static decltype(EFI_RUNTIME_SERVICES::GetNextVariableName) Next;
  Next = std::exchange(gRT->GetNextVariableName, [](UINTN* Size, CHAR16* Name, EFI_GUID* Vendor) -> EFI_STATUS {
    return std::u16string_view(Name) == u"B" && *Vendor == kVendor ? EFI_DEVICE_ERROR : Next(Size, Name, Vendor);
  });
  Expect({{Guarded(""),
           Heading("NV+RT+BS", "B", 3) + Dump("00 01 02", "...") + Heading("BS", "A", 3) + Dump("6F 6E 65", "one"),
           SHELL_DEVICE_ERROR}});
  gRT->GetNextVariableName = Next;
}

TEST_F(Dmpstore, StandardFormatHoldsAllOfTheData) {
  Set(u"Q\"^", kVariableBs, std::string(10'000, '\xAB'));
  std::string Hex;
  for (int Byte = 0; Byte < 10'000; ++Byte)
    Hex += "AB";
  Expect({{Guarded("-sfo Q*"), "ShellCommand,\"dmpstore\"\nVariableInfo,\"Q^\"^^\",\"" + kVendorText +
                                   "\",\"0x2\",\"0x2710\",\"" + Hex + "\"\n"}});
}

TEST_F(Dmpstore, SaysWhatItFoundNothingOf) {
  const std::string OtherText = "0FEDCBA9-8765-4321-0FED-CBA987654321";
  Expect({
      {Guarded("Zed"), "dmpstore: No matching variables found. Guid " + kVendorText + ", Name Zed\n", SHELL_NOT_FOUND},
      {Guarded("-sfo Zed"),
       "ShellCommand,\"dmpstore\"\ndmpstore: No matching variables found. Guid " + kVendorText + ", Name Zed\n",
       SHELL_NOT_FOUND},
      {"dmpstore -all Zed", "dmpstore: No matching variables found. Name Zed\n", SHELL_NOT_FOUND},
      {"dmpstore -all -sfo Zed", "ShellCommand,\"dmpstore\"\nVariableInfo,\"Zed\",\"\",\"\",\"\",\"\"\n",
       SHELL_NOT_FOUND},
      {"dmpstore -guid " + OtherText, "dmpstore: No matching variables found. Guid " + OtherText + "\n",
       SHELL_NOT_FOUND},
      {"dmpstore -sfo -guid " + OtherText,
       "ShellCommand,\"dmpstore\"\nVariableInfo,\"\",\"" + OtherText + "\",\"\",\"\",\"\"\n", SHELL_NOT_FOUND},
  });
}

TEST_F(Dmpstore, DeletesAndCountsEveryFailure) {
  Expect({
      {Guarded("-d A"), "Delete variable '" + kVendorText + ":A': Success\n"},
      {Guarded("-d -sfo B"), "ShellCommand,\"dmpstore\"\nVariableInfo,\"B\",\"" + kVendorText + "\",\"\",\"\",\"\"\n"},
  });
  EXPECT_FALSE(Stored(u"A"));
  EXPECT_FALSE(Stored(u"B"));

  const struct {
    EFI_STATUS Refusal;
    const char* Named;
    SHELL_STATUS Status;
  } Refusals[] = {{EFI_DEVICE_ERROR, "Device Error", SHELL_DEVICE_ERROR},
                  {EFI_SECURITY_VIOLATION, "Security Violation", SHELL_SECURITY_VIOLATION},
                  {EFI_WRITE_PROTECTED, "Write Protected", SHELL_NOT_READY}};
  for (const auto& [Refusal, Named, Status] : Refusals) {
    FailVariableWrite(1, 1, Refusal);
    Expect({{Guarded("-d C"), "Delete variable '" + kVendorText + ":C': " + Named + "\n", Status}});
    FailVariableWrite(1, 1, Refusal);
    Expect({{Guarded("-d -sfo C"), "ShellCommand,\"dmpstore\"\n", Status}});
  }
  EXPECT_EQ(Stored(u"C"), "three");

  // The first deletion fails, the second succeeds, and the status is still a failure.
  Set(u"D", kVariableBs, "four");
  FailVariableWrite(1);
  Expect({{Guarded("-d ?"),
           "Delete variable '" + kVendorText + ":D': Device Error\nDelete variable '" + kVendorText + ":C': Success\n",
           SHELL_DEVICE_ERROR}});
}

// A walk that took a frame of the stack for each variable would not get through these.
TEST_F(Dmpstore, WalksAStoreOfThousandsOfVariables) {
  constexpr int kCount = 50'000;
  for (int Number = 0; Number < kCount; ++Number)
    Set(ToUcs2("V" + std::to_string(Number)).c_str(), kVariableBs, "v");
  Expect({{Guarded("-sfo V49999"),
           "ShellCommand,\"dmpstore\"\nVariableInfo,\"V49999\",\"" + kVendorText + "\",\"0x2\",\"0x1\",\"76\"\n"}});
  const std::string Deleted = Shell(Guarded("-d -sfo V1????"));
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
  EXPECT_EQ(std::count(Deleted.begin(), Deleted.end(), '\n'), 1 + 10'000);
  EXPECT_TRUE(Deleted.ends_with("VariableInfo,\"V10000\",\"" + kVendorText + "\",\"\",\"\",\"\"\n"));
  EXPECT_FALSE(Stored(u"V19999"));
  EXPECT_EQ(Stored(u"V20000"), "v");
}

TEST_F(Dmpstore, SavesAndLoadsTheVariables) {
  Expect({{Guarded("-s vars.bin A"), "Save variable to file: vars.bin.\n" + Heading("BS", "A", 3)}});
  EXPECT_EQ(ReadFile("vars.bin"), Record(u"A", kVariableBs, "one"));
  Expect({{Guarded("-s vars.bin"), "Save variable to file: vars.bin.\n" + Heading("BS", "C", 5) +
                                       Heading("NV+RT+BS", "B", 3) + Heading("BS", "A", 3)}});
  EXPECT_EQ(ReadFile("vars.bin"), Record(u"C", kVariableBs, "three") +
                                      Record(u"B", kVariableNvBsRt, std::string("\0\1\2", 3)) +
                                      Record(u"A", kVariableBs, "one"));

  DeleteAll();
  Expect({{Guarded("-l vars.bin B"), "Load and set variables from file: vars.bin.\n" + Heading("NV+RT+BS", "B", 3)}});
  EXPECT_FALSE(Stored(u"A"));
  Expect({{Guarded("-l vars.bin"), "Load and set variables from file: vars.bin.\n" + Heading("BS", "C", 5) +
                                       Heading("NV+RT+BS", "B", 3) + Heading("BS", "A", 3)}});
  UINT32 Attributes = 0;
  EXPECT_EQ(Stored(u"B", &Attributes), std::string("\0\1\2", 3));
  EXPECT_EQ(Attributes, kVariableNvBsRt);
  EXPECT_EQ(Stored(u"C"), "three");
  Expect({{"dmpstore -l vars.bin",
           "Load and set variables from file: vars.bin.\ndmpstore: No matching variables "
           "found. Guid 8BE4DF61-93CA-11D2-AA0D-00E098032B8C\n",
           SHELL_NOT_FOUND}});

  // A variable that cannot be set is named, and the others are set all the same.
  DeleteAll();
  FailVariableWrite(2);
  Expect({{Guarded("-l vars.bin"),
           "Load and set variables from file: vars.bin.\n" + Heading("BS", "C", 5) + Heading("NV+RT+BS", "B", 3) +
               "dmpstore: Failed to set variable B: Device Error.\n" + Heading("BS", "A", 3),
           SHELL_DEVICE_ERROR}});
  EXPECT_EQ(Stored(u"A"), "one");
  EXPECT_FALSE(Stored(u"B"));
}

TEST_F(Dmpstore, ADamagedFileSetsNothing) {
  const std::string Good = Record(u"A", kVariableBs, "new");
  std::string Flipped = Record(u"B", kVariableBs, "data");
  Flipped[Flipped.size() - 6] ^= 1;
  std::string Huge = Record(u"B", kVariableBs, "data");
  Huge.replace(4, 4, Little(0xFFFF'FFF0));
  std::string Wrapping = Record(u"B", kVariableBs, "data");
  Wrapping.replace(0, 8, Little(0xFFFF'FFFC) + Little(0x10));
  const std::string Cases[] = {
      Flipped,
      Good.substr(0, 5),
      Record(u"B", kVariableBs, "data").substr(0, 30),
      Huge,
      Wrapping,
      Record(u"AB", kVariableBs, "data", /*Terminated=*/false),
      Record(u"", kVariableBs, "data", /*Terminated=*/false),
  };
  DeleteAll();
  for (const std::string& Damaged : Cases) {
    WriteFile("bad.bin", Good + Damaged);
    Expect({{Guarded("-l bad.bin"),
             "Load and set variables from file: bad.bin.\ndmpstore: Incorrect file format.\n" + NotFound(),
             SHELL_NOT_FOUND}});
    EXPECT_FALSE(Stored(u"A"));
  }
  WriteFile("good.bin", Good + Good);
  Expect({{Guarded("-l good.bin"),
           "Load and set variables from file: good.bin.\n" + Heading("BS", "A", 3) + Heading("BS", "A", 3)}});
  EXPECT_EQ(Stored(u"A"), "new");

  // A file that no pool can hold is refused as a whole, and then named a lack of memory. Sparse, so it costs nothing.
  WriteFile("huge.bin", "");
  std::filesystem::resize_file(VolumeDirectory() / "huge.bin", 2ULL << 30);
  Expect({{Guarded("-l huge.bin"),
           "Load and set variables from file: huge.bin.\ndmpstore: Incorrect file format.\n"
           "dmpstore: Memory allocation was not successful.\n",
           SHELL_OUT_OF_RESOURCES}});
}

TEST_F(Dmpstore, KeepsTheOldSaveFileUntilTheNewOneIsWhole) {
  WriteFile("vars.bin", "old");
  MakeDirectory("dir");
  AttachVolume().Faults.Write = 1;
  Expect({{Guarded("-s vars.bin"),
           "Save variable to file: vars.bin.\n" + Heading("BS", "C", 5) + Heading("NV+RT+BS", "B", 3) +
               Heading("BS", "A", 3),
           SHELL_DEVICE_ERROR}});
  EXPECT_EQ(ReadFile("vars.bin"), "old");
  Expect({
      {Guarded("-s vars.bin Zed"),
       "Save variable to file: vars.bin.\ndmpstore: No matching variables found. Guid " + kVendorText + ", Name Zed\n",
       SHELL_NOT_FOUND},
      {Guarded("-s dir"), "dmpstore: The file 'dir' is a directory.\n", SHELL_INVALID_PARAMETER},
      {Guarded("-l dir"), "dmpstore: The file 'dir' is a directory.\n", SHELL_INVALID_PARAMETER},
      {Guarded("-l none.bin"), "dmpstore: Cannot open file - 'none.bin'\n", SHELL_INVALID_PARAMETER},
      {Guarded("-s fs9:\\x"), "dmpstore: Cannot open file - 'fs9:\\x'\n", SHELL_INVALID_PARAMETER},
  });
  EXPECT_EQ(ReadFile("vars.bin"), "old");
  EXPECT_EQ(StatusOfLine(Guarded("-s vars.bin")), SHELL_SUCCESS);
  EXPECT_EQ(ReadFile("vars.bin").size(), 3 * 32 + 3 * 4 + 5 + 3 + 3);
}

// A variable that cannot be read makes the save a failure, but the file still holds every other one.
TEST_F(Dmpstore, SavesWhatCanBeReadWhenOneVariableCannotBe) {
  static decltype(EFI_RUNTIME_SERVICES::GetVariable) Read;
  Read = std::exchange(
      gRT->GetVariable,
      [](const CHAR16* Name, const EFI_GUID* Vendor, UINT32* Attributes, UINTN* Size, void* Data) -> EFI_STATUS {
        return std::u16string_view(Name) == u"B" ? EFI_DEVICE_ERROR : Read(Name, Vendor, Attributes, Size, Data);
      });
  WriteFile("vars.bin", "old");
  Expect({{Guarded("-s vars.bin"), "Save variable to file: vars.bin.\n" + Heading("BS", "C", 5) + Heading("BS", "A", 3),
           SHELL_DEVICE_ERROR}});
  gRT->GetVariable = Read;
  EXPECT_EQ(ReadFile("vars.bin"), Record(u"C", kVariableBs, "three") + Record(u"A", kVariableBs, "one"));
}

TEST_F(Dmpstore, RefusesOptionsThatConflict) {
  Expect({
      {"dmpstore -all -guid " + kVendorText, "dmpstore: Flags conflict with - '-all' and '-guid'\n",
       SHELL_INVALID_PARAMETER},
      {"dmpstore -s a -l b", "dmpstore: Flags conflict with - '-l' and '-s'\n", SHELL_INVALID_PARAMETER},
      {"dmpstore -d -s a", "dmpstore: Flags conflict with - '-l or -s' and '-d'\n", SHELL_INVALID_PARAMETER},
      {"dmpstore -l a -sfo", "dmpstore: Flags conflict with - '-l or -s' and '-sfo'\n", SHELL_INVALID_PARAMETER},
      {"dmpstore -guid zz", "dmpstore: Invalid argument - 'zz'\n", SHELL_INVALID_PARAMETER},
      {"dmpstore -guid " + kVendorText + "0", "dmpstore: Invalid argument - '" + kVendorText + "0'\n",
       SHELL_INVALID_PARAMETER},
      {"dmpstore -s", "dmpstore: Missing argument for flag - '-s'\n", SHELL_INVALID_PARAMETER},
      {"dmpstore a b", "dmpstore: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"dmpstore -x", "dmpstore: Unknown flag - '-x'\n", SHELL_INVALID_PARAMETER},
  });
}

}  // namespace
