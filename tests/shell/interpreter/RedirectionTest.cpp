// Redirection and pipes.
#include "tests/shell/interpreter/InterpreterTest.h"

using Redirecting = InterpreterTest;
using Piping = InterpreterTest;

namespace {

// Runs command lines with redirections and pipes, then compares the console text and whatever
// reached files or variables. The commands args, warn, feed and fail from the fixture stand at
// either end of a stream, and feed makes the encoding visible. A plain > or | carries UCS-2 with a
// byte-order mark, while the forms with an a carry ASCII. Refused lines are checked twice: for
// their message, and for leaving their targets as they were.
const std::string kRefused = "Unable to redirect file.\nCommand Error Status: Invalid Parameter\n";
const std::string kBadPipe = "Invalid use of pipe (|).\n";

}  // namespace

TEST_F(Redirecting, OutputToFiles) {
  const struct {
    std::string Line;
    bool Unicode, Appends;
  } Cases[] = {
      {"echo b >", true, false},   {"echo b 1>", true, false},   {"warn b 2>", true, false},
      {"echo b >a", false, false}, {"echo b 1>a", false, false}, {"warn b 2>a", false, false},
      {"echo b >>", true, true},   {"echo b 1>>", true, true},   {"warn b 2>>", true, true},
      {"echo b >>a", false, true}, {"echo b 1>>a", false, true},
  };
  int Count = 0;
  for (const auto& [Line, Unicode, Appends] : Cases) {
    const auto Encoded = [Unicode](const std::string& Text) { return Unicode ? UnicodeFile(Text) : Text; };
    const std::string Name = std::to_string(++Count);
    // The doubled space and the quoted path with a space test how the target is parsed. Count
    // gives each case a file of its own, so the redirection has to create it.
    EXPECT_EQ(Shell(Line + "  \"new dir\\" + Name + "\""), "") << Line;
    EXPECT_EQ(ReadFile("new dir/" + Name), Encoded("b\r\n")) << Line;

    WriteFile("old", Encoded("earlier "));
    Shell(Line + " old");
    // In the Unicode cases the old file already starts with a byte-order mark. Appending must
    // therefore add text alone, since a second mark would break the comparison.
    EXPECT_EQ(ReadFile("old"), Encoded(Appends ? "earlier b\r\n" : "b\r\n")) << Line;
  }
}

TEST_F(Redirecting, OutputToVariables) {
  // The order matters, as the cases share x: c replaces a, the appends build cd, cde and cdef, and
  // g replaces it all. The last case shows that escaped percent signs around the name still lead
  // to x.
  const Case Cases[] = {{"echo a >v x", "a"},     {"echo c 1>v x", "c"},     {"echo d >>v x", "cd"},
                        {"echo e 1>>v x", "cde"}, {"warn f 2>>v x", "cdef"}, {"warn g 2>v x", "g"},
                        {"echo h >v ^%x^%", "h"}};
  for (const auto& [Line, Value] : Cases) {
    EXPECT_EQ(Shell(Line), "") << Line;
    EXPECT_EQ(Shell("args %x%"), '[' + Value + "]\n") << Line;
  }
}

TEST_F(Redirecting, InputAndSeveralStreams) {
  WriteFile("wide", UnicodeFile("ab"));
  WriteFile("narrow", "cd");
  Set(u"x", u"ef");
  ExpectOutputs({
      {"feed < wide", "<FF><FE>a.b.\n"},
      {"feed <a narrow", "c.d.\n"},
      {"feed <v x", "e.f.\n"},
      {"feed 2> err <a narrow >a out", ""},
      {"echo a > NUL", ""},
      {"echo a >> null", ""},
      {R"(args "a > b" ^> c>d)", "[a > b][>][c>d]\n"},
  });
  // Files keep the carriage return that the console text above leaves out.
  EXPECT_EQ(ReadFile("out"), "c.d.\r\n");
  EXPECT_EQ(ReadFile("err"), UnicodeFile(""));
  EXPECT_FALSE(HasFile("NUL"));
}

TEST_F(Redirecting, ReachesTheSystemTableAndIsUndone) {
  const auto HasRightCrc = [] {
    EFI_SYSTEM_TABLE Copy = *gST;
    // The checksum is defined over the header with its own field at zero, so it is computed on a
    // copy and the live table stays intact.
    UINT32 Crc = Copy.Hdr.CRC32 = 0;
    gBS->CalculateCrc32(&Copy, Copy.Hdr.HeaderSize, &Crc);
    return Crc == gST->Hdr.CRC32;
  };
  // Unlike the fixture's commands, this one goes through gST and not the handles it is given, so
  // it sees the redirection only if the consoles in the table were replaced and the checksum
  // renewed.
  AddCommand(u"raw", [&](const Call&) {
    EFI_INPUT_KEY Key{};
    gST->ConIn->ReadKeyStroke(gST->ConIn, &Key);
    const CHAR16 Typed[] = {Key.UnicodeChar, 0};
    gST->ConOut->OutputString(gST->ConOut, Typed);
    gST->StdErr->OutputString(gST->StdErr, u"e");
    EXPECT_TRUE(HasRightCrc());
    return SHELL_SUCCESS;
  });
  WriteFile("keys", "k");
  StartShell();
  // Copied once the shell is running, so that the comparison at the end shows only what the
  // redirected command left behind.
  const EFI_SYSTEM_TABLE Before = *gST;
  EXPECT_EQ(Shell("raw <a keys >a out 2>a err"), "");
  EXPECT_EQ(ReadFile("out") + ReadFile("err"), "ke");
  EXPECT_TRUE(SameBytes(BytesOf(Before), BytesOf(*gST)));
}

TEST_F(Redirecting, WhatIsRefusedChangesNoFile) {
  WriteFile("ascii", "text");
  WriteFile("wide", UnicodeFile("text"));
  MakeDirectory("empty");
  // Not volatile, which is what makes the redirection to kept below fail; the value is checked
  // again at the end.
  Set(u"kept", u"value", false);
  ExpectOutputs({
      {"echo > ascii > b", "Redundant redirection specified.\nCommand Error Status: Not Found\n"},
      {"echo > ascii >> b", kRefused},
      {"echo > ascii 1>v b", kRefused},
      {"echo > ascii 2> ASCII", kRefused},
      {"feed < ascii > ascii", kRefused},
      {"echo >v a 2>v A", kRefused},
      {"echo >v kept", kRefused},
      {"echo >> ascii", kRefused},
      {"echo >>a wide", kRefused},
      {"echo > \"\"", kRefused},
      {"echo > empty", kRefused},
      {"args connect -r > ascii", kRefused},
      {"feed <v missing", kRefused},
      {"feed > ascii < missing", "Unable to redirect file.\nCommand Error Status: Not Found\n"},
      {"echo \"open > ascii", "Command Error Status: Invalid Parameter\n"},
  });
  EXPECT_EQ(ReadFile("ascii"), "text");
  EXPECT_EQ(ReadFile("wide"), UnicodeFile("text"));
  EXPECT_EQ(ShellVariable("kept"), "value");
}

TEST_F(Redirecting, TakesTheErrorLineToo) {
  EXPECT_EQ(Shell("else >a out"), "");
  // The message about the line itself follows the redirection, so the console stays empty.
  EXPECT_TRUE(ReadFile("out").ends_with("Command Error Status: Aborted\r\n"));
}

TEST_F(Piping, HandsOutputOn) {
  // In the chain of two feeds, the first prints the carriage return as <0D>. The second shows that
  // as <3C><30>D<3E>, because D is a letter and the other three characters are not.
  ExpectOutputs({
      {"echo a | feed", "<FF><FE>a.<0D>.<0A>.\n"},
      {"echo a|a   feed", "a<0D><0A>\n"},
      {"echo a |args b", "[b]\n"},
      {"echo a |a feed |a feed", "a<3C><30>D<3E><3C><30>A<3E><0D><0A>\n"},
      {"fail 2 |a feed", "\n"},
      {R"(args a^|b "c|d|e")", "[a|b][c|d|e]\n"},
      {R"(echo "|" ^| |a feed)", "<7C><20><7C><0D><0A>\n"},
      {"echo a |a feed >a out", ""},
  });
  EXPECT_EQ(ReadFile("out"), "a<0D><0A>\r\n");
}

TEST_F(Piping, ThroughAScriptThatHasPipesOfItsOwn) {
  WriteFile("s.nsh", "@echo a |a args b\n@echo c\n");
  EXPECT_EQ(Shell("s |a feed"), "<5B>b<5D><0D><0A>c<0D><0A>\n");
}

TEST_F(Piping, Misused) {
  ExpectOutputs({
      {"echo |", kBadPipe},
      {"| echo", kBadPipe},
      {"echo |a", kBadPipe},
      {"warn a |a what | echo", Unknown("what")},
      {"echo | what", Unknown("what")},
      {"echo > out | warn never", kRefused + kBadPipe},
      {"echo | feed < NUL", kRefused + kBadPipe},
  });
  EXPECT_FALSE(HasFile("out"));

  std::string Endless;
  // Builds a line of 201 commands joined by 200 pipes, which must end in an error and not in a
  // crash.
  for (int Count = 0; Count < 200; ++Count)
    Endless += "echo|";
  EXPECT_EQ(Shell(Endless + "echo"), "Command Error Status: Out of Resources\n" + kBadPipe);
}
