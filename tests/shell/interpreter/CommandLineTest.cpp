// One command line: splitting, comments, aliases, variables, and what becomes of its status.
#include "tests/shell/interpreter/InterpreterTest.h"

using CommandLine = InterpreterTest;

// In each pair, the line typed comes first and its expected output second. A caret keeps the next
// character as it is, so d^ e is one word, and a caret with nothing after it vanishes. Quotes can
// open in the middle of a word, and "" alone still makes an empty word.
TEST_F(CommandLine, IsSplitAtBlanksOutsideQuotes) {
  ExpectOutputs({
      {R"(  ARGS a   "b c" d^ e  )", "[a][b c][d e]\n"},
      {R"(args x"y z"w "" ^" ^^ "^"")", "[xy zw][][\"][^][\"]\n"},
      {R"("args" a^)", "[a]\n"},
      {"args a^#b c #d", "[a#b][c]\n"},
      {"   ", ""},
      {"# args", ""},
      {R"(args "a)", "Command Error Status: Invalid Parameter\n"},
      {R"("args a)", Unknown("")},
  });
}

// The order of the Set calls matters, as each variable has its turn once. The value of first
// brings in %later%, whose turn is still to come, so it becomes two words. The value of back
// brings in %x% after x has had its turn, so that name is dropped like an undefined one and <> is
// left.
TEST_F(CommandLine, HasItsVariablesPutIn) {
  Set(u"x", u"1");
  Set(u"first", u"%later%");
  Set(u"later", u"two words");
  Set(u"back", u"%x%");
  Set(u"run", u"args r");
  ExpectOutputs({
      {"args %x%%x% a%x%b %X%.", "[11][a1b][.]\n"},
      {"args ^%x^% ^%x%", "[%x%][%x%]\n"},
      {"args ^%x%x%", "[%x]\n"},  // What the caret keeps is not the start of another.
      {"args %first% <%back%>", "[two][words][<>]\n"},
      {"args a%undefined%b \"c%undefined% d\"", "[ab][c d]\n"},
      {"args %% 100%", "[%%][100%]\n"},
      {"args %1a%", "[%1a%]\n"},
      {R"(args "%a"b%)", "[%ab%]\n"},
      {"%run% s", "[r][s]\n"},
  });
}

TEST_F(CommandLine, ThatGrowsWithoutBoundIsRefused) {
  for (const std::u16string Names : {u"ab", u"bc", u"cd", u"de"}) {
    std::u16string Value;
    // Each value is 100 references to the next variable, so %a% would grow to 100, then 10,000,
    // then 1,000,000 and at last 100,000,000 copies of %e%.
    for (int Count = 0; Count < 100; ++Count)
      Value += u'%' + Names.substr(1) + u'%';
    Set(Names.substr(0, 1).c_str(), Value.c_str());
  }
  EXPECT_EQ(Shell("args %a%"), "Command Error Status: Out of Resources\n");
}

// The alias again gives show, which is not looked up a second time and so is unknown. The alias
// echo changes nothing, because a command of that name wins.
TEST_F(CommandLine, BeginsWithAnAliasThatIsLookedUpOnce) {
  const auto SetAlias = ShellProtocol().SetAlias;
  ASSERT_SUCCESS(SetAlias(u"args %x%", u"Show", FALSE, TRUE));
  ASSERT_SUCCESS(SetAlias(u"show", u"again", FALSE, TRUE));
  ASSERT_SUCCESS(SetAlias(u"args no", u"echo", FALSE, TRUE));
  Set(u"x", u"1");
  ExpectOutputs({{"SHOW show", "[1][show]\n"}, {"again", Unknown("show")}, {"echo yes", "yes\n"}});
}

TEST_F(CommandLine, WithAQuestionMarkOptionAsksForHelp) {
  AddCommand(u"help", [](const Call& Given) {
    Given.Write(Given.Files.StdOut, "help on " + Given.Words.at(0) + "\r\n");
    return SHELL_SUCCESS;
  });
  ExpectOutputs({
      {"args a -?", "help on args\n"},
      {"-? args", "help on -?\n"},
      {"args a-? ?", "[a-?][?]\n"},
      {"args -? | args b", "[b]\n"},
      {"args | feed -?", "help on feed\n"},
  });
}

TEST_F(CommandLine, SetsLastError) {
  // 27 is 0x1B, the code of SHELL_NOT_EQUAL.
  EXPECT_EQ(Shell("fail 27"), "");
  EXPECT_EQ(ShellVariable("lasterror"), "0x1B");
  EXPECT_EQ(ShellVariable("debuglasterror"), "0x1B");
  EXPECT_EQ(Shell("echo %lasterror%"), "0x1B\n");
  EXPECT_EQ(LastError(), SHELL_NOT_EQUAL) << "echo leaves it alone";
  EXPECT_EQ(Shell("nothing a"), Unknown("nothing"));
  EXPECT_EQ(LastError(), SHELL_NOT_FOUND);
  EXPECT_EQ(StatusOfLine("exit zz"), SHELL_INVALID_PARAMETER);
}

TEST_F(CommandLine, ChangesTheDrive) {
  StartBareShell(u"-nostartup -nomap");
  EXPECT_TRUE(Term().OpenLine().starts_with("Shell>"));
  // Only a single colon at the end makes a word a drive; fs0:x: is taken for a command name.
  ExpectOutputs({{"nomap:", "'nomap:' is not a valid mapping.\n"}, {"fs0:x:", Unknown("fs0:x:")}, {"fs0:", ""}});
  EXPECT_TRUE(Term().OpenLine().starts_with("FS0:\\>"));
}

TEST_F(CommandLine, ForgetsADirectoryThatHasGone) {
  // Brackets are pattern characters: read as a pattern, a[1] would match a1 and not itself, and
  // the directory would seem gone while it is still there.
  MakeDirectory("a[1]");
  ASSERT_SUCCESS(ShellProtocol().SetCurDir(nullptr, u"fs0:\\a[1]"));
  Shell("args");
  EXPECT_EQ(ShellVariable("cwd"), "FS0:\\a[1]");
  ASSERT_SUCCESS(ShellProtocol().DeleteFileByName(u"fs0:\\a[1]"));
  Shell("args");
  EXPECT_EQ(ShellVariable("cwd"), std::nullopt);
  EXPECT_TRUE(Term().OpenLine().starts_with("Shell>"));
}

TEST_F(CommandLine, SurvivesEveryFailedAllocation) {
  WriteFile("s.nsh", "@echo %1 >v out\necho %out% >> log\n");
  Set(u"x", u"1");
  // One line takes in a variable, a pipe, a script and redirections, so that failures strike in
  // all of them.
  TypeWithEachAllocationFailing("echo %x% |a s a 2> err\n");
  EXPECT_EQ(Shell("args still here"), "[still][here]\n");
}
