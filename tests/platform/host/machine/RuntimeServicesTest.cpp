// Variables, the date and the monotonic count, and what a restart leaves of them.
#include <filesystem>

#include "tests/support/MachineTest.h"

namespace {

using namespace std::string_literals;

constexpr EFI_GUID kVendor = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"_guid;
// Has to spell kVendor in lower case, because variable files are named after the variable followed
// by this suffix.
const std::string kSuffix = "-0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
constexpr UINT32 kVolatile = EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINT32 kLasting = kVolatile | EFI_VARIABLE_NON_VOLATILE;

struct RuntimeServices : MachineTest {
  RuntimeServices() : MachineTest({.VariablesOnDisk = true}) {}

  static EFI_STATUS Set(const std::u16string& Name, UINT32 Attributes, std::string_view Data) {
    return gRT->SetVariable(Name.c_str(), &kVendor, Attributes, Data.size(), Data.data());
  }

  // Errors come back as text, so one comparison covers value and status. The 16-byte buffer is
  // deliberate: a longer value reads as "Buffer Too Small".
  static std::string Get(const CHAR16* Name) {
    char Data[16];
    UINTN Size = sizeof(Data);
    const EFI_STATUS Status = gRT->GetVariable(Name, &kVendor, nullptr, &Size, Data);
    return EFI_ERROR(Status) ? StatusText(Status) : std::string(Data, Size);
  }

  static std::string Names() {
    std::string List;
    CHAR16 Name[64] = {};
    EFI_GUID Vendor{};
    // Name and Vendor carry the position from call to call and must not be touched. Size is
    // overwritten by each call, so it is reset to the full buffer.
    for (UINTN Size = sizeof(Name); gRT->GetNextVariableName(&Size, Name, &Vendor) == EFI_SUCCESS; Size = sizeof(Name))
      if (Vendor == kVendor)
        List += ToUtf8(Name) + ' ';
    return List;
  }
};

TEST_F(RuntimeServices, TheRulesOfWriting) {
  const struct {
    UINT32 Attributes;
    const char* Data;
    EFI_STATUS Status;
    const char* After;
  } Steps[] = {
      {kLasting, "", EFI_NOT_FOUND, "Not Found"},
      {EFI_VARIABLE_RUNTIME_ACCESS, "a", EFI_INVALID_PARAMETER, "Not Found"},
      {kLasting, "a", EFI_SUCCESS, "a"},
      {kVolatile, "b", EFI_INVALID_PARAMETER, "a"},
      {kLasting | EFI_VARIABLE_APPEND_WRITE, "bc", EFI_SUCCESS, "abc"},
      {kLasting | EFI_VARIABLE_APPEND_WRITE, "", EFI_SUCCESS, "abc"},
      {kLasting, "longer than sixteen bytes", EFI_SUCCESS, "Buffer Too Small"},
      {0, "x", EFI_SUCCESS, "Not Found"},
  };
  // The steps build on one another: "a" survives the refused change of attributes, and appending
  // "bc" makes "abc". An empty append changes nothing, whereas attributes of 0 delete the variable
  // whatever the data.
  for (const auto& Step : Steps) {
    EXPECT_EQ(Set(u"V", Step.Attributes, Step.Data), Step.Status) << &Step - Steps;
    EXPECT_EQ(Get(u"V"), Step.After) << &Step - Steps;
  }
  EXPECT_FALSE(VariablesDirectory().Has("V" + kSuffix));
}

TEST_F(RuntimeServices, NonVolatileVariablesAreFilesInTheFormOfEfivarfs) {
  ASSERT_SUCCESS(Set(u"Kept", kLasting, "data"));
  ASSERT_SUCCESS(Set(u"Lost", kVolatile, "data"));
  ASSERT_SUCCESS(Set(u"../Out", kLasting, "in"));
  // Four bytes of attributes, lowest first, precede the data: 3 is non-volatile plus boot service
  // access. The s suffix keeps the zero bytes in the literal.
  EXPECT_EQ(VariablesDirectory().Read("Kept" + kSuffix), "\3\0\0\0data"s);
  EXPECT_FALSE(VariablesDirectory().Has("../Out" + kSuffix));
  EXPECT_EQ(Names(), "Kept Lost ../Out ");

  VariablesDirectory().Write("Theirs" + kSuffix, "\7\0\0\0hello"s);
  // Two bytes cannot hold the attributes, and the next name has dashes in place of a GUID, so
  // neither file becomes a variable after the restart.
  VariablesDirectory().Write("Short" + kSuffix, "\7\0"s);
  VariablesDirectory().Write("NoGuid" + std::string(kSuffix.size(), '-'), "\7\0\0\0hello"s);
  Restart();
  EXPECT_EQ(Names(), "../Out Kept Theirs ");
  EXPECT_EQ(Get(u"Theirs"), "hello");
}

TEST_F(RuntimeServices, AFailedWriteKeepsTheOldValue) {
  ASSERT_SUCCESS(Set(u"V", kLasting, "old"));
  FailVariableWrite(1);
  EXPECT_EQ(Set(u"V", kLasting, "new"), EFI_DEVICE_ERROR);
  // With the 37-character suffix the file name would be 337 characters long, beyond the usual
  // limit of 255, and the name itself is refused.
  EXPECT_EQ(Set(std::u16string(300, u'n'), kLasting, "new"), EFI_INVALID_PARAMETER);
  std::filesystem::remove_all(VariablesDirectory().Path());
  EXPECT_EQ(Set(u"V", kLasting, "new"), EFI_DEVICE_ERROR);
  // The value in memory changes only if the write succeeds, so it outlives even the loss of the
  // directory.
  EXPECT_EQ(Get(u"V"), "old");
}

TEST_F(RuntimeServices, TheDateAndTheCountGoOnAcrossARestart) {
  EFI_TIME Time{.Year = 2023, .Month = 2, .Day = 29, .Hour = 23, .Minute = 59, .Second = 58, .TimeZone = -60};
  EXPECT_EQ(gRT->SetTime(&Time), EFI_INVALID_PARAMETER);
  // 2023 has no 29 February, but 2400 does, being divisible by 400.
  Time.Year = 2400;
  ASSERT_SUCCESS(gRT->SetTime(&Time));
  UINT64 Before = 0, Later = 0;
  gBS->GetNextMonotonicCount(&Before);
  RunFor(3500ms);
  Restart();
  ASSERT_SUCCESS(gRT->GetTime(&Time, nullptr));
  // 23:59:58 plus 3.5 seconds passes midnight and the leap day, giving 1 March, 00:00:01.
  EXPECT_EQ((std::vector<int>{Time.Year, Time.Month, Time.Day, Time.Hour, Time.Minute, Time.Second, Time.TimeZone}),
            (std::vector{2400, 3, 1, 0, 0, 1, -60}));
  gBS->GetNextMonotonicCount(&Later);
  // The upper 32 bits grow by one with each restart, so counts never repeat although the lower
  // half starts over.
  EXPECT_EQ(Later >> 32, (Before >> 32) + 1);
}

}  // namespace
