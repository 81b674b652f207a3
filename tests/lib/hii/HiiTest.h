// The fixture of the library's tests: a machine with the HII services, and a list of strings in two languages.
#pragma once

#include "lib/hii/Hii.h"
#include "lib/hii/StringTable.h"
#include "tests/support/Hex.h"
#include "tests/support/MachineTest.h"

inline constexpr EFI_GUID kListGuid = "642237C7-35D4-472D-8365-12E0CCF27A22"_guid;

struct SampleMessages : StringTable {
  EFI_STRING_ID Hello = Add(2, u"Hello", u"Allô");
  EFI_STRING_ID Arrow = Add(300, u"<↑>");
  EFI_STRING_ID EnglishOnly = Add(4, u"Only", nullptr);
  EFI_STRING_ID Empty = Add(5, u"");
  EFI_STRING_ID Page = AddPage(6, std::string_view(".TH a\n.SH b\n"));
};
inline constexpr SampleMessages SampleText;
inline constexpr auto kSampleStrings = StringPackages<kEnglishAndFrench, SampleMessages>();

class HiiTest : public MachineTest {
 protected:
  HiiTest() {
    StartDriver("HiiServices");
    LocateHiiServices();
  }

  void TearDown() override {
    List = {};
    MachineTest::TearDown();
  }

  void Publish(std::initializer_list<ConstByteSpan> Arrays) {
    List = PublishPackageList(kListGuid, nullptr, Arrays).value();
  }

  // Runs Operation with each of its allocations failing in turn, and then with none; Check sees each failure.
  void FailEachAllocation(const std::function<EFI_STATUS()>& Operation, const std::function<void()>& Check) {
    for (UINT64 Nth = 1;; ++Nth) {
      FailAllocation(Nth);
      const EFI_STATUS Status = Operation();
      FailAllocation(0);
      if (Status == EFI_SUCCESS) {
        EXPECT_GT(Nth, 1U);
        return;
      }
      ASSERT_EQ(Status, EFI_OUT_OF_RESOURCES) << Nth;
      Check();
    }
  }

  PublishedPackageList List;
};
