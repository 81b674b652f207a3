// A Shell with a few dynamic commands that show what the interpreter hands to a command.
#pragma once

#include "lib/base/Strings.h"
#include "tests/support/shell/ShellTest.h"
#include "uefi/protocol/ShellDynamicCommand.h"
#include "uefi/protocol/SimpleTextOutput.h"

class InterpreterTest : public ShellTest {
 protected:
  struct Call {
    std::vector<std::string> Words;
    EFI_SHELL_PARAMETERS_PROTOCOL& Files;
    EFI_SHELL_PROTOCOL& Shell;

    void Write(SHELL_FILE_HANDLE File, std::string_view Text) const;
  };

  // args WORD...   prints each word in brackets
  // warn WORD      prints it on the standard error
  // feed           prints the bytes of its standard input, a zero as "." and any other but a letter in hexadecimal
  // fail NUMBER    returns that status
  InterpreterTest();

  void AddCommand(const CHAR16* Name, std::function<SHELL_STATUS(const Call&)> Body);

  void Set(const CHAR16* Name, const CHAR16* Value, bool Volatile = true) {
    ASSERT_SUCCESS(ShellProtocol().SetEnv(Name, Value, Volatile));
  }

  struct Case {
    const char* Line;
    std::string Output;
  };
  void ExpectOutputs(std::initializer_list<Case> Cases) {
    for (const auto& [Line, Output] : Cases)
      EXPECT_EQ(Shell(Line), Output) << Line;
  }

  static std::string Unknown(const std::string& Word) {
    return "'" + Word + "' is not recognized as an internal or external command, operable program, or script file.\n";
  }
};
