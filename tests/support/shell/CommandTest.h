// Command lines with what each must print and the status it must leave, run one after another.
#pragma once

#include "lib/base/Strings.h"
#include "lib/base/Text.h"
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

// The formatter's text with "\n" line ends, as Shell gives what a command printed.
std::string Formatted(AsciiView Pattern, const auto&... Arguments) {
  std::string Text = Format(Pattern, Arguments...).CStr();
  std::erase(Text, '\r');
  return Text;
}

inline std::vector<std::string> LinesOf(const std::string& Output) {
  std::vector<std::string> Lines;
  for (AsciiView Rest = Output; !Rest.empty();)
    Lines.emplace_back(TakeUntil(Rest, '\n'));
  return Lines;
}
