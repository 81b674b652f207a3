// Command lines with what each must print and the status it must leave, run one after another.
#pragma once

#include "tests/support/shell/ShellTest.h"

struct CommandTest : ShellTest {
  using ShellTest::ShellTest;

  struct Expectation {
    std::string Line, Output;
    SHELL_STATUS Status = SHELL_SUCCESS;
  };

  void Expect(std::initializer_list<Expectation> Steps) {
    for (const auto& [Line, Output, Status] : Steps) {
      EXPECT_EQ(Shell(Line), Output) << Line;
      EXPECT_EQ(LastError(), Status) << Line;
    }
  }
};
