// The script runner: arguments, echo, and what stops a script.
#include "tests/shell/interpreter/InterpreterTest.h"

using Scripts = InterpreterTest;

// Runs scripts through the shell and compares what they print, covering arguments, comments, echo,
// errors, exit and recursion. Script takes the text of a script and optionally its arguments,
// while tests that need nested scripts write those files first. A line such as "args never" marks
// a place that must not be reached, so its output would fail the comparison.
TEST_F(Scripts, GetTheirArguments) {
  EXPECT_EQ(Script("args %0 %1 %2 %3 %9.", R"(a "b c")"), "[fs0:\\script.nsh][a][b c][][.]\n");
  // Each shift moves the arguments down by one, %0 included. With a as %1 and k as the eleventh,
  // two shifts put b in %0, j in %8 and k in %9.
  EXPECT_EQ(Script("shift\nshift\nargs %0 %8 %9", "a b c d e f g h i j k"), "[b][j][k]\n");
}

TEST_F(Scripts, SkipCommentsAndLabelsInEitherEncoding) {
  const std::string Lines = "# args no\r\n\r\n :label\r\n\t:tabbed\r\n  # no\r\nargs a^#b c^:d 50^% #e\r\nargs last";
  for (const std::string& Bytes : {Lines, UnicodeFile(Lines)})
    EXPECT_EQ(Script(Bytes), "[a#b][c:d][50%]\n[last]\n");
}

TEST_F(Scripts, AreEchoedUntilToldNotToBe) {
  WriteFile("outer.NSH", "  args a\n@args b\n@echo -on\ninner\nargs c\n");
  WriteFile("inner.nsh", "@echo -off\n");
  // The line "args c" is not echoed, because the -off set by the inner script still holds after it
  // returns to the outer one.
  const std::string Expected = "FS0:\\>   args a\n[a]\n[b]\nFS0:\\> inner\n[c]\n";
  EXPECT_EQ(Shell("outer"), Expected);
  EXPECT_EQ(Shell("outer"), Expected) << "the echo state is put back after the outermost";
}

TEST_F(Scripts, StopOnlyForWhatTheyCannotGoOnFrom) {
  const auto ErrorLine = [](const char* Status) {
    return "Script Error Status: " + std::string(Status) + " (line number 3)\n";
  };
  // The tested line is the third of its script, hence the number in ErrorLine. The long cases
  // probe the length limit: "fail 0 " is 7 characters, so 7992 more make 7999 and pass, while 7993
  // make 8000 and fail. The last is 7999 as written, but %1 becomes abc and makes it 8000, so the
  // length counts after expansion.
  const struct {
    std::string Line, Output;
  } Cases[] = {
      {"fail 14", "[after]\n"},
      {"what", Unknown("what") + "[after]\n"},
      {"args \"open", ErrorLine("Invalid Parameter") + "[after]\n"},
      {"fail 21", ErrorLine("Aborted")},
      {"endif a", "if: Too many arguments\n" + ErrorLine("Aborted")},
      {"nomap:", "'nomap:' is not a valid mapping.\n"},
      {"feed < missing", "Unable to redirect file.\n" + ErrorLine("Not Found")},
      {"fail 0 " + std::string(7992, 'x'), "[after]\n"},
      {"fail 0 " + std::string(7993, 'x'), ErrorLine("Buffer Too Small")},
      {"fail 0 %1" + std::string(7990, 'x'), ErrorLine("Buffer Too Small")},
  };
  for (const auto& [Line, Output] : Cases)
    EXPECT_EQ(Script("# one\n\n" + Line + "\nargs after\n", "abc"), Output) << Line.substr(0, 20);
}

TEST_F(Scripts, ExitToTheirCallerOrEndTheShell) {
  // The value needs more than 32 bits, so a status cut short on its way to lasterror would show.
  // With /b only the inner script ends.
  WriteFile("inner.nsh", "exit /b 0x100000005\nargs never\n");
  EXPECT_EQ(Script("inner\nargs %lasterror%\n"), "[0x100000005]\n");

  WriteFile("inner.nsh", "exit 7\nargs never\n");
  EXPECT_EQ(Script("inner\nargs never\n"), "");
  EXPECT_EQ(ExitStatus(), static_cast<EFI_STATUS>(7));
}

TEST_F(Scripts, ThatCannotBeReadToTheEndDoNotRun) {
  WriteFile("s.nsh", "args never\n" + std::string(100'000, '\n'));
  StartShell();
  AttachVolume().Faults.Read = 3;
  // The first line would print if it ran, so the error standing alone shows that the whole script
  // is read before any of it is executed.
  EXPECT_EQ(Shell("s.nsh"), "Command Error Status: Device Error\n");
}

TEST_F(Scripts, StopAtCtrlC) {
  WriteFile("inner.nsh", "args %1\nstall 100000\n");
  StartShell();
  // The key is struck when [3] appears, while inner is about to stall. It has to end the loop in
  // the calling script as well, or [4] would follow.
  Term().Strike(Key::Ctrl('c'), "[3]");
  EXPECT_EQ(Script("for %a run (1 9)\ninner %a\nendfor\n"), "[1]\n[2]\n[3]\n");
  EXPECT_TRUE(IsAtPrompt());
}

TEST_F(Scripts, ThatStartThemselvesWithoutEndAreStopped) {
  EXPECT_EQ(Script("%0\n%0\nargs never\n"), "Script Error Status: Out of Resources (line number 1)\n");
  EXPECT_EQ(Script("%0 | %0\n"), "Invalid use of pipe (|).\n");
  WriteFile("both.nsh", "%0 | %0\n");
  EXPECT_EQ(Script("echo x | both\nargs never\n"), "Invalid use of pipe (|).\n") << "a pipe in a pipe's right part";
  EXPECT_EQ(Script("args one\nargs two\n"), "[one]\n[two]\n");
}

TEST_F(Scripts, LoopInMemoryThatDoesNotGrow) {
  std::vector<UINTN> Blocks;
  AddCommand(u"count", [&](const Call& Given) {
    Given.Shell.GetEnv(u"cwd");
    Blocks.push_back(InUse().PoolBlocks);
    return SHELL_SUCCESS;
  });
  Script("for %a run (1 50)\necho %a >v x\ncount\nendfor\n");
  ASSERT_EQ(Blocks.size(), 50U);
  // Starts from the second pass, which leaves out anything that the first one sets up once and
  // keeps.
  EXPECT_EQ(Blocks[1], Blocks.back());
}
