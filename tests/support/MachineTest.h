// The GoogleTest fixture of a test that has a machine. The test fails if anything leaks.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/Printers.h"
#include "tests/support/TestMachine.h"

#define EXPECT_SUCCESS(...) EXPECT_EQ(StatusOf(__VA_ARGS__), EFI_SUCCESS)
#define ASSERT_SUCCESS(...) ASSERT_EQ(StatusOf(__VA_ARGS__), EFI_SUCCESS)

// GoogleTest would print a view of UCS-2 as a list of numbers.
template <>
class testing::internal::UniversalPrinter<std::u16string_view> {
 public:
  static void Print(std::u16string_view Wide, std::ostream* Out) { *Out << 'u' << PrintToString(ToUtf8(Wide)); }
};

inline void PrintTo(const TestMachine::Usage& InUse, std::ostream* Out) {
  *Out << InUse.PoolBlocks << " blocks of pool, " << InUse.Events << " events, " << InUse.Handles << " handles";
}

class MachineTest : public testing::Test, public TestMachine {
 public:
  using TestMachine::Run;
  using TestMachine::TestMachine;

  // The leaks are counted after the members of a derived fixture have gone, with the pool that they own.
  ~MachineTest() override {
    if (const std::string Left = HasFailure() || mLeaksExpected ? "" : Leaks(); !Left.empty())
      ADD_FAILURE() << Left;
    if (HasFailure() && !DebugOutput().empty())
      std::printf("The debug port:\n%s\n", DebugOutput().c_str());
  }

 protected:
  // The images go first, while the doubles in a derived fixture are still there for them to call.
  void TearDown() override { UnloadImages(); }

  // For a test whose very subject is a leak or a misuse.
  void ExpectLeaks() { mLeaksExpected = true; }

 private:
  bool mLeaksExpected = false;
};
