// Typing at the prompt: editing keys, the history and Tab.
#include "tests/support/shell/ShellTest.h"

namespace {

using namespace Key;

class LineEditor : public ShellTest {
 protected:
  void SetUp() override { StartShell(); }

  // What stands after the prompt once the keys are typed. The line is then thrown away.
  std::string LineAfter(const std::string& Keys) {
    // Keys are typed at a prompt that must be empty, which the closing Esc sees to for the next
    // call.
    Type(Keys);
    // The row is copied before Esc wipes it. Only the cursor's row is read, so a line that wraps
    // cannot be checked this way.
    const std::string Row = Term().Row(Term().Cursor().Row);
    Type(Esc);
    // Skips the '>' and the blank after it. Rows come without trailing blanks, so with nothing
    // typed the row ends at the '>' and the min keeps substr from throwing.
    return Row.substr(std::min(Row.find('>') + 2, Row.size()));
  }
};

TEST_F(LineEditor, KeysChangeTheLineOnScreenAndTheLineThatRuns) {
  // Home goes to the start of the whole line, before "echo ". That is why five Rights and an X
  // give "Xabc": they step over exactly those five characters. Esc drops the "echo " as well, so
  // that case types it again.
  const struct {
    std::string Keys, Line;
  } Cases[] = {
      {"abc" + Left + Left + "X", "aXbc"},
      {"abc" + Left + Left + Insert + "XYZ" + Insert, "aXYZ"},
      {"abc" + Left + Backspace, "ac"},
      {"abc" + Left + Left + Delete + Delete + Delete, "a"},
      {"abc" + Home + Backspace + Left + End + Right + "d", "abcd"},
      {"abc" + Home + Right + Right + Right + Right + Right + "X", "Xabc"},
      {"a long line" + Esc + "echo b", "b"},
      {"a" + Ctrl('a') + F1 + "b", "ab"},
  };
  for (const auto& [Keys, Line] : Cases) {
    EXPECT_EQ(LineAfter("echo " + Keys), "echo " + Line);
    EXPECT_EQ(Shell("echo " + Keys), Line + "\n");
  }
  EXPECT_EQ(LineAfter("%Home%N ^%"), "%Home%N ^%") << "typed text has no colour escapes";
}

TEST_F(LineEditor, ALineThatWrapsAtTheBottomStaysInStepWithTheScreen) {
  // Pushes the prompt down to row 24, the last, so that any wrap has to scroll the screen.
  Type(std::string(30, '\n'));
  const std::string Word(150, 'x');
  Type("cho " + Word + Home + "e");
  EXPECT_EQ(Term().Row(22), ("FS0:\\> echo " + Word).substr(0, 80));
  EXPECT_EQ(Term().Cursor(), (ScreenPosition{8, 22}));
  // Three characters fewer make 159, so row 24 empties and the cursor goes back to column 79 of
  // the row above.
  Type(End + Backspace + Backspace + Backspace);
  EXPECT_EQ(Term().Row(24), "");
  EXPECT_EQ(Term().Cursor(), (ScreenPosition{79, 23}));
  EXPECT_EQ(Shell(""), Word.substr(3) + "\n");
}

TEST_F(LineEditor, TheLineEndsOneRowShortOfAScreen) {
  // 1920 cells less the 12 of prompt and command, less one, leave 1907 characters for the word.
  constexpr size_t kRoom = 80 * 24 - std::string_view("FS0:\\> echo ").size() - 1;
  // The line is full when "y" is typed, so it is refused; in overwrite mode "z" needs no room and
  // replaces the last x.
  EXPECT_EQ(Shell("echo " + std::string(3000, 'x') + Left + "y" + Insert + "z"), std::string(kRoom - 1, 'x') + "z\n");
}

TEST_F(LineEditor, TheHistoryIsARingOfTheLast32Lines) {
  // The second newline enters an empty line, which the history must not store. With 33 lines for
  // 32 places, #1 falls out and #2 is the oldest.
  for (int Number = 1; Number <= 33; ++Number)
    Type("#" + std::to_string(Number) + "\n\n");
  EXPECT_EQ(LineAfter("something longer" + Up), "#33");
  Type(Enter);
  EXPECT_EQ(LineAfter(Up + Up), "#32");
  Type(Enter);
  // Down from the newest end comes round to the oldest line.
  EXPECT_EQ(LineAfter(Down), "#2");
  EXPECT_EQ(LineAfter(Up), "#33");

  // F7 shows 24 entries on rows 0 to 23 and pauses on the last row; Enter brings the other eight.
  // The half-typed line is neither run nor listed.
  Type("echo not run" + F7);
  EXPECT_EQ(Term().Row(0), " 1. #2");
  EXPECT_EQ(Term().Row(24), "Press ENTER to continue:");
  Type(Enter);
  EXPECT_EQ(Term().Row(23), "32. #33");
  EXPECT_TRUE(IsAtPrompt());
}

TEST_F(LineEditor, TabCompletesFileNames) {
  for (const char* Name : {"efi/boot/loader.efi", "efile.txt", "my files/notes.txt"})
    WriteFile(Name, "");
  // After cd only directories are offered, so a second Tab stays on efi; after type the second Tab
  // gives efile.txt and the third comes round to efi. A typed backslash accepts the name and goes
  // down into it. Names with blanks gain quotes, and an open quote is closed.
  const struct {
    std::string Keys, Line;
  } Cases[] = {
      {"cd fs0:\\ef\t", "cd fs0:\\efi"},
      {"CD ef\t\t", "CD efi"},
      {"type ef\t\t", "type efile.txt"},
      {"type ef\t\t\t", "type efi"},
      {"type ef\t\\\t\\\t", "type efi\\boot\\loader.efi"},
      {"type \\efi/bo\t", "type \\efi/boot"},
      {"type m\t", "type \"my files\""},
      {"type m\t\\n\t", "type \"my files\"\\notes.txt"},
      {"type \"my files\\n\t", "type \"my files\\notes.txt\""},
      {"type zz\t", "type zz"},
      {"type nomap:\\\t", "type nomap:\\"},
  };
  for (const auto& [Keys, Line] : Cases)
    EXPECT_EQ(LineAfter(Keys), Line);
}

TEST_F(LineEditor, AReaderGetsNoMoreThanItsBufferHolds) {
  EFI_SHELL_PROTOCOL& Protocol = ShellProtocol();
  const SHELL_FILE_HANDLE Input = Find<EFI_SHELL_PARAMETERS_PROTOCOL>()->StdIn;
  std::vector<CHAR16> Line(4, u'?');
  // Two bytes hold a single CHAR16 and leave no room for a closing null, so the call asks for
  // four.
  UINTN Size = 2;
  EXPECT_EQ(Protocol.ReadFile(Input, &Size, Line.data()), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, 4U);

  Size = 8;
  // The keys are queued first, since ReadFile waits for a whole line on this same thread.
  Term().Strike("abcdef\n");
  EXPECT_SUCCESS(Protocol.ReadFile(Input, &Size, Line.data()));
  // Eight bytes take "abc" and the null; Size counts the three characters only, and "def" is
  // dropped.
  EXPECT_EQ(Size, 6U);
  EXPECT_EQ(ToUtf8(Line.data()), "abc");
  Type(Enter);
}

}  // namespace
