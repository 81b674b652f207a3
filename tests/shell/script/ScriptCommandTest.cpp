// The commands that steer a script, and echo.
#include "tests/support/shell/ShellTest.h"

namespace {

// Runs short scripts in the Shell and compares what they print, so that conditions, branches,
// loops and jumps are checked together with their error messages. Tables of cases go to Script
// through ExpectScripts, ExpectConditions or a loop in the test, while lines typed at the prompt
// go through Shell. Stopped and NoMatching build the text expected when a script is aborted.
std::string Stopped(int Line) { return "Script Error Status: Aborted (line number " + std::to_string(Line) + ")\n"; }

// The same line number stands in both lines of the result: it is that of the statement left
// without its partner, not of the place where the search ended.
std::string NoMatching(const std::string& Partner, const std::string& Statement, int Line) {
  return "No matching '" + Partner + "' for '" + Statement + "' statement found. Line: " + std::to_string(Line) + "\n" +
         Stopped(Line);
}

class ScriptCommands : public ShellTest {
 protected:
  struct Case {
    std::string Lines;
    std::string Output;
  };
  // The whole output must match, so a line that should not run shows itself by what it echoes.
  void ExpectScripts(std::initializer_list<Case> Cases) {
    for (const auto& [Lines, Output] : Cases)
      EXPECT_EQ(Script(Lines), Output) << Lines;
  }

  // The condition is wrapped in a complete If with an Else. A condition refused as malformed
  // prints neither word, so it cannot pass for a false one.
  void ExpectConditions(std::initializer_list<std::pair<std::string, bool>> Cases) {
    for (const auto& [Condition, Holds] : Cases)
      EXPECT_EQ(Script("if " + Condition + " then\necho yes\nelse\necho no\nendif"), Holds ? "yes\n" : "no\n")
          << Condition;
  }
};

TEST_F(ScriptCommands, EachOperatorOrdersNumbersAndText) {
  const struct {
    std::string Name;
    // Whether the operator holds when the left side is less than, equal to or greater than the
    // right.
    bool Less, Equal, Greater;
  } Operators[] = {{"gt", 0, 0, 1},  {"lt", 1, 0, 0},  {"eq", 0, 1, 0}, {"==", 0, 1, 0},
                   {"NE", 1, 0, 1},  {"ge", 0, 1, 1},  {"le", 1, 1, 0}, {"ugt", 0, 0, 1},
                   {"ult", 1, 0, 0}, {"uge", 0, 1, 1}, {"ule", 1, 1, 0}};
  for (const auto& [Name, Less, Equal, Greater] : Operators) {
    // An operator that begins with u compares without sign, which makes -1 the largest number and
    // so greater than 2. For the others -1 is less.
    const bool Signed = Name[0] != 'u';
    // As text, 9 would sort after 10, and 16 would differ from 0x10, so these two pairs show that
    // numbers are compared by value. In the third pair the fourth letter decides, r after c.
    ExpectConditions({{"9 " + Name + " 10", Less},
                      {"16 " + Name + " 0x10", Equal},
                      {"pear " + Name + " peach", Greater},
                      {"-1 " + Name + " 2", Signed ? Less : Greater}});
  }
}

TEST_F(ScriptCommands, ConditionsReadTheirSwitchesKeywordsAndJoins) {
  // With /s numbers are compared as text, so 10 sorts before 9. Words that merely begin like a
  // keyword, such as notes or efierrors, stay plain text. Joins group to the right and stop once
  // the result is known: in "a == a or x" the x is never parsed as a condition, and "a == b and c
  // == c or d == d" is false because the false left side of And settles all that follows.
  ExpectConditions({
      {"/s 10 gt 9", false},
      {"abc == ABC", false},
      {"/i abc == ABC", true},
      {"/i abc ne ABC", false},
      {"/i a gt B", false},
      {"/S /I 0X10 == 0x10", true},
      {"\"\" == \"\"", true},
      {"NOT 1 == 2", true},
      {"notes == notes", true},
      {"existing == isinteger", false},
      {"efierrors == efierrors", true},
      {"efierror(8) == 0x8000000000000008", true},
      {"0xA000000000000001 == pierror(1)", true},
      {"/s oemerror(0x1F) == 0xC00000000000001F", true},
      {"a == a or x", true},
      {"a == b or c == c", true},
      {"a == a and b == c", false},
      {"a == b and c == c or d == d", false},
      {"a == b or c == c and not d == e", true},
  });
}

TEST_F(ScriptCommands, FunctionsLookAtNumbersFilesAndProfiles) {
  WriteFile("dir/a b.txt", "");
  WriteFile("efi/tools/tool.efi", "");
  // The first directory does not exist, so the search has to go on to the second. That is why
  // available finds tool.efi, while exist, which looks in the current directory, does not.
  ASSERT_SUCCESS(ShellProtocol().SetEnv(u"path", u"fs0:\\nowhere;fs0:\\efi\\tools", true));
  // 18446744073709551616 is 2 to the 64th, one more than 64 bits can hold. The letters of face are
  // hexadecimal digits, but without 0x they make no number. A profile's name must match in full
  // and in case.
  ExpectConditions({
      {"isint(-12)", true},
      {"IsInt(0x1f)", true},
      {"isint(face)", false},
      {"isint()", false},
      {"isint(18446744073709551616)", false},
      {"exist dir", true},
      {"exists \"fs0:\\dir\\a b.txt\"", true},
      {"exist(dir\\*.txt)", true},
      {"not exists(dir\\*.efi)", true},
      {"exist tool.efi", false},
      {"available(tool.efi)", true},
      {"available(dir)", false},
      {"profile(Driver1)", true},
      {"profile(driver1)", false},
      {"profile(Drive)", false},
      {"profile(Nothing)", false},
      {"profile()", false},
  });
}

TEST_F(ScriptCommands, AMalformedConditionStopsTheScript) {
  const Case Cases[] = {
      {"then", "if: Too few arguments\n"},
      {"a == a then x", "if: Then cannot be followed by anything\n"},
      {"exist a b then", "Syntax after analyzing exist(s)\n"},
      {"isint(5 then", "Syntax after analyzing isint\n"},
      {"efierror(x) == 1 then", "Syntax after analyzing efierror\n"},
      {"1 == pierror(1 then", "Syntax after analyzing pierror\n"},
      {"a == then", "Syntax after analyzing a\n"},
      {"not then", "Syntax after analyzing then\n"},
      {"a == b c then", "Syntax after b\n"},
      {"a is b then", "Binary operator not found first in 'is'\n"},
      {"a == a", "No matching 'Then' for 'If' statement found. Line: 1\n"},
      {"a == a and", "No matching 'Then' for 'If' statement found. Line: 1\n"},
      {"/i /s", "No matching 'Then' for 'If' statement found. Line: 1\n"},
  };
  // Neither echo may show, the one after EndIf included: the error ends the script and not just
  // the block. In the last three cases the missing Then is what gets reported, even where the
  // condition itself is cut short.
  for (const auto& [Words, Message] : Cases)
    EXPECT_EQ(Script("if " + Words + "\necho inside\nendif\necho after"), Message + Stopped(1)) << Words;
}

TEST_F(ScriptCommands, BranchesNestAndMustBePaired) {
  // The first inner If has an Else and the second has none, so the four argument pairs below take
  // each way through, and "b b" prints only the last line. Mixed case, tabs and a trailing comment
  // must not disturb the pairing.
  const std::string Nested =
      "if %1 == a then\n  if %2 == a then\n    echo aa\n  else\n    echo ab\n  endif\nELSE # the other\n"
      "\tif %2 == a then\n\t\techo ba\n\tEndIf\nendif\necho end";
  EXPECT_EQ(Script(Nested, "a a"), "aa\nend\n");
  EXPECT_EQ(Script(Nested, "a b"), "ab\nend\n");
  EXPECT_EQ(Script(Nested, "b a"), "ba\nend\n");
  EXPECT_EQ(Script(Nested, "b b"), "end\n");
  ExpectScripts({
      {"# one\n\nif a == a then\necho x", NoMatching("EndIf", "If", 3)},
      {"if a == a then\nendif\nelse\nendif", NoMatching("If", "Else", 3)},
      {"if a == b then\nelse\nelse\nendif", NoMatching("If", "Else", 3)},
      {"goto in\nif a == a then\n:in\nelse", NoMatching("EndIf", "Else", 4)},
      {"if a == a then\nendif\nendif", NoMatching("If", "EndIf", 3)},
      {"if a == a then\nendif now", "if: Too many arguments\n" + Stopped(2)},
  });
}

TEST_F(ScriptCommands, LoopsWalkItemsFilesAndRanges) {
  WriteFile("dir/only one.txt", "");
  // Without a step a range moves by one towards its end, up or down. With one it stops before
  // passing the end: (1 10 4) gives 1, 5 and 9, as 13 is beyond 10. A step that leads away from
  // the end gives no pass at all. A pattern that matches no file is itself the item.
  const Case Cases[] = {
      {"in x \"y  z\" \"\" w", "[x]\n[y  z]\n[]\n[w]\n"},
      {"in \"\"", "[]\n"},
      {"IN dir\\*.txt *.none", "[FS0:\\dir\\only one.txt]\n[*.none]\n"},
      {"run (1 3)", "[1]\n[2]\n[3]\n"},
      {"run (1 -1)", "[1]\n[0]\n[-1]\n"},
      {"RUN ( 1 10 4)", "[1]\n[5]\n[9]\n"},
      {"run (-3 -7 -3)", "[-3]\n[-6]\n"},
      {"run (0x10 16)", "[16]\n"},
      {"run (999999 999999 999999)", "[999999]\n"},
      {"run (1 3 -1)", ""},
  };
  // The echo after EndFor prints %a literally, since a loop that runs to its end takes its
  // variable away.
  for (const auto& [Words, Output] : Cases)
    EXPECT_EQ(Script("for %a " + Words + "\necho \"[%a]\"\nendfor\necho %a"), Output + "%a\n") << Words;

  // %a and %A are two variables, and the inner loop starts afresh on each pass of the outer one.
  EXPECT_EQ(Script("for %a run (1 2)\nfor %A in x y\necho %a-%A\nendfor\nendfor"), "1-x\n1-y\n2-x\n2-y\n");
}

TEST_F(ScriptCommands, AMatchedNameReachesTheLoopAsItIs) {
  // This file is the bystander: the pattern a?b.txt does not match it, but a^b.txt would turn into
  // its name if the caret were read as an escape, and rm would then delete the wrong file.
  WriteFile("dir/ab.txt", "");
  WriteFile("dir/a^b.txt", "");
  WriteFile("dir/%cwd%.txt", "");
  const std::string Shown = Script("for %f in dir\\a?b.txt dir\\?cwd?.txt\necho [%f]\nrm \"%f\"\nendfor");
  EXPECT_TRUE(Shown.contains("[FS0:\\dir\\a^b.txt]\n") && Shown.contains("[FS0:\\dir\\%cwd%.txt]\n")) << Shown;
  EXPECT_TRUE(HasFile("dir/ab.txt"));
  EXPECT_FALSE(HasFile("dir/a^b.txt") || HasFile("dir/%cwd%.txt"));
}

TEST_F(ScriptCommands, AMalformedLoopStopsTheScript) {
  // The end 1000000 is refused where 999999 is accepted, and a step of 0 is refused because it
  // would never arrive. A blank before the closing bracket is an error, though one after the
  // opening bracket is not.
  for (const std::string Range :
       {"(1 3 )", "(1 3 0)", "(1)", "(1 2 3 4)", "1 3)", "(1 3", "(1 1000000)", "(x 3)", "(1 3z)"})
    EXPECT_EQ(Script("for %a run " + Range + "\necho inside\nendfor"),
              "The argument '" + Range + "' is incorrect. Line: 1\n" + Stopped(1));
  ExpectScripts({
      {"for %a run (1) 3\nendfor", Stopped(1)},
      {"for %a over x\nendfor", "The argument 'over' is incorrect. Line: 1\n" + Stopped(1)},
      {"for %ab in x\nendfor", "The script's Indexvar '%ab' is incorrect\n" + Stopped(1)},
      {"for a in x\nendfor", "The script's Indexvar 'a' is incorrect\n" + Stopped(1)},
      {"for %a in\nendfor", "for: Too few arguments\n" + Stopped(1)},
      {"for %a in x\nfor %b in y\nendfor", NoMatching("EndFor", "For", 1)},
      {"echo x\nendfor", "x\n" + NoMatching("For", "EndFor", 2)},
      {"for %a in x\nendfor %a", "endfor: Too many arguments\n" + Stopped(2)},
  });
}

TEST_F(ScriptCommands, GotoLeavesLoopsButDoesNotEnterThem) {
  // Labels are found in either direction and whatever their case. A jump within the body keeps the
  // loop going, and one out of it leaves the variable with its last value, here "x y". A label
  // inside a loop cannot be found from outside.
  ExpectScripts({
      {"goto B\n:a\necho a\ngoto c\n  :b # here\necho b\ngoto A\n:c", "b\na\n"},
      {"for %a in x y\ngoto next\necho never\n:next\necho %a\nendfor", "x\ny\n"},
      {"for %a in \"x y\" z\ngoto out\nendfor\n:out\necho %a\nfor %a run (1 2)\necho %a\nendfor", "x y\n1\n2\n"},
      {"goto in\nfor %a in x\n:in\nendfor", NoMatching(":in", "Goto", 1)},
      {"goto", "goto: Too few arguments\n" + Stopped(1)},
      {"goto a b\n:a", "goto: Too many arguments\n" + Stopped(1)},
      {"goto -a", "goto: Unknown flag - '-a'\n" + Stopped(1)},
  });
  // The first pass prints x, shifts the argument away and jumps out. Back at the top the loop
  // begins again at its first item, prints x and y, and ends at the exit.
  EXPECT_EQ(Script(":top\nfor %a in x y\necho %a\nif %1 == again then\nshift\ngoto out\nendif\nendfor\nexit /b\n"
                   ":out\ngoto top",
                   "again"),
            "x\nx\ny\n");
}

TEST_F(ScriptCommands, ShiftReachesEveryArgument) {
  // Eleven arguments are more than %0 to %9 can name at once, so the last come into reach only by
  // shifting. When none is left, shift fails and %0 stays k.
  EXPECT_EQ(Script(":next\nif not %1 == \"\" then\nshift\necho %0\ngoto next\nendif\nshift\necho %0",
                   "a b c d e f g h i j k"),
            "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nshift: Too few arguments\nk\n");
}

TEST_F(ScriptCommands, AtThePromptTheyAreRefused) {
  const Case Cases[] = {{"if a == a then", "if"}, {"else", "Else"},     {"endif", "Endif"},
                        {"for %a in x", "for"},   {"endfor", "endfor"}, {"goto", "Goto"}};
  for (const auto& [Line, Name] : Cases)
    EXPECT_EQ(Shell(Line),
              "The command '" + Name + "' is incorrect outside of a script\nCommand Error Status: Aborted\n");
  // Unlike the others, shift adds no status line.
  EXPECT_EQ(Shell("shift"), "The command 'shift' is incorrect outside of a script\n");
}

TEST_F(ScriptCommands, ExitEndsTheScriptOrTheShell) {
  // 0x15 is 21, the value of SHELL_ABORTED read back below.
  EXPECT_EQ(Script("exit /b 0x15\necho never"), "");
  EXPECT_EQ(LastError(), SHELL_ABORTED);
  EXPECT_EQ(Shell("exit abc"), "exit: Invalid argument - 'abc'\n");
  EXPECT_EQ(LastError(), SHELL_INVALID_PARAMETER);
  // At the prompt there is no script for /B to end, so the Shell itself ends with the given
  // status.
  Shell("exit /B 0x8000000000000008");
  EXPECT_EQ(ExitStatus(), EFI_WRITE_PROTECTED);
}

TEST_F(ScriptCommands, ExitWithoutItsSwitchEndsTheShellFromAScript) {
  EXPECT_EQ(Script("echo in\nexit 0x8000000000000008\necho never"), "in\n");
  EXPECT_EQ(ExitStatus(), EFI_WRITE_PROTECTED);
}

TEST_F(ScriptCommands, StallWaitsItsMicroseconds) {
  // The Shell is started before the clock is read, so that its start is not part of the time
  // measured.
  StartShell();
  const Duration Before = Now();
  // 0x4C4B40 is 5000000 microseconds, or 5 s.
  EXPECT_EQ(Shell("stall 0x4C4B40"), "");
  EXPECT_EQ(std::chrono::round<std::chrono::seconds>(Now() - Before), 5s);
  EXPECT_EQ(Shell("stall"), "stall: Too few arguments\n");
  EXPECT_EQ(Shell("stall 1 2"), "stall: Too many arguments\n");
  EXPECT_EQ(Shell("stall a"), "stall: Invalid argument - 'a'\n");
}

TEST_F(ScriptCommands, NoLackOfMemoryDerailsALoop) {
  WriteFile("a.txt", "");
  const auto Loop = [this] { return Shell("fs0:\\script.nsh"); };
  // a.txt exists, so the loop goes on to b, which does not, and leaves with that value. This run
  // also writes the script that Loop calls again.
  ASSERT_EQ(
      Script("for %a in *.txt b\nif not exist(%a) and efierror(1) ne 1 then\ngoto out\nendif\nendfor\n:out\necho %a"),
      "b\n");
  const UINT64 Before = AllocationCount();
  Loop();
  const UINT64 Needed = AllocationCount() - Before;
  // An undisturbed run has given the number of allocations; now each of them fails once in turn.
  // What such a run prints is left open, but the Shell must come back to its prompt.
  for (UINT64 Nth = 1; Nth <= Needed; ++Nth) {
    FailAllocation(Nth);
    Loop();
    FailAllocation(0);
    Shell("fs0:");
    ASSERT_TRUE(IsAtPrompt()) << Nth;
  }
  EXPECT_EQ(Loop(), "b\n");
}

TEST_F(ScriptCommands, EachHasItsOwnHelpPage) {
  for (const std::u16string Name :
       {u"for", u"endfor", u"if", u"else", u"endif", u"goto", u"exit", u"shift", u"stall", u"echo"}) {
    Owned<CHAR16> Section;
    EXPECT_SUCCESS(ShellProtocol().GetHelpText(Name.c_str(), u"EXAMPLES", Section.Out()));
    EXPECT_TRUE(Section && std::u16string_view(Section.Get()).contains(Name)) << ToUtf8(Name);
  }
}

TEST_F(ScriptCommands, EchoPrintsWordsAndKeepsTheEchoState) {
  // Blanks between words shrink to one, while those inside quotes stay. The empty word keeps its
  // place, hence two blanks before d. A negative number is text and not an unknown flag.
  EXPECT_EQ(Shell("echo  a   -5 \"b  c\" \"\" d"), "a -5 b  c  d\n");
  EXPECT_EQ(Shell("echo -x"), "echo: Unknown flag - '-x'\n");
  EXPECT_EQ(Shell("echo"), "Echo is on.\n");
  EXPECT_EQ(Shell("echo -OFF ignored"), "");
  EXPECT_EQ(Shell("echo"), "Echo is off.\n");
}

}  // namespace
