// Scroll-back, page breaks and the Ctrl-S pause, on a screen of 80 by 25.
#include "tests/support/shell/ShellTest.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

using namespace Key;

// Fills the screen with numbered lines and checks which of them show after scrolling, clearing,
// page breaks or a pause. Counting makes a script whose lines name themselves, so the text of one
// row tells the position in the history. Cells takes a snapshot of the screen, with which a test
// proves that leaving the scroll-back restores it exactly.
class ConsoleLogger : public ShellTest {
 protected:
  static std::string Counting(int Count) {
    std::string Lines;
    for (int Number = 1; Number <= Count; ++Number)
      Lines += "echo line" + std::to_string(Number) + ".\n";
    return Lines;
  }

  // Characters and colours, but for the last cell, which cannot be written.
  std::vector<ScreenCell> Cells() {
    std::vector<ScreenCell> All;
    for (UINTN Cell = 0; Cell + 1 < 80 * 25; ++Cell) {
      All.push_back(Term().At(Cell % 80, Cell / 80));
      // A space shows only its background, so its foreground bits are masked out and cannot cause
      // a false difference.
      All.back().Attribute &= All.back().Character == u' ' ? 0x70 : 0x7F;
    }
    return All;
  }
};

TEST_F(ConsoleLogger, ScrollsBackByHalfScreensOverTheLastThree) {
  Script(Counting(100));
  Type("typed");
  const auto Live = Cells();
  const ScreenPosition Cursor = Term().Cursor();
  ASSERT_EQ(Term().Row(0), "line77.");

  // A key moves by 12 rows, from line77 to line65. Five more would reach line5, but the view stops
  // at line27, 50 rows above the live top: with the live screen, that makes three screens of
  // history.
  const struct {
    std::string Keys, TopRow;
  } Steps[] = {
      {PageDown, "line77."},
      {PageUp, "line65."},
      {PageUp + PageUp + PageUp + PageUp + PageUp, "line27."},
      {PageDown, "line39."},
  };
  for (const auto& [Keys, TopRow] : Steps) {
    Type(Keys);
    EXPECT_EQ(Term().Row(0), TopRow);
  }
  EXPECT_FALSE(Term().CursorVisible());

  Type(End);
  EXPECT_EQ(Cells(), Live);
  EXPECT_EQ(Term().Cursor(), Cursor);
  EXPECT_TRUE(Term().CursorVisible());
  Type(Esc + Enter);
}

TEST_F(ConsoleLogger, ClearingKeepsWhatHadScrolledAwayAndANewModeDoesNot) {
  Script(Counting(40));
  gST->ConOut->ClearScreen(gST->ConOut);
  EXPECT_EQ(gST->ConOut->SetCursorPosition(gST->ConOut, 500, 500), EFI_UNSUPPORTED);
  gST->ConOut->OutputString(gST->ConOut, u"fresh");
  Type(PageUp);
  EXPECT_EQ(Term().Row(11), "line16.");
  EXPECT_EQ(Term().Row(12), "fresh");
  EXPECT_EQ(Term().Row(13), "");
  Type(Enter);

  ASSERT_SUCCESS(gST->ConOut->SetMode(gST->ConOut, 1));
  Type(Enter + PageUp);
  EXPECT_FALSE(Term().Find("line"));
  Script(Counting(100));
  Type(PageUp);
  // Mode 1 has 50 rows, so the live top is line52, and half a screen back is 25 rows: 52 - 25 =
  // 27.
  EXPECT_EQ(Term().Row(0), "line27.");
  Type(Enter);
}

TEST_F(ConsoleLogger, BreaksPagesUntilTheUserQuits) {
  const std::string Question = "Press ENTER to continue or 'Q' break:";
  Script("echo -b " + std::string(170, 'w') + "\n" + Counting(100));
  // The 170 characters wrap at 80 columns into three rows, which leaves 21 of the 24 rows above
  // the question. The next page has all 24, so it ends with line45.
  EXPECT_EQ(Term().Row(23), "line21.") << "the long line takes three rows";
  EXPECT_EQ(Term().Row(24), Question);
  Answer(" ");
  EXPECT_EQ(Term().Row(23), "line45.");
  EXPECT_FALSE(Answer("q").contains("line"));
  ASSERT_TRUE(IsAtPrompt());
  EXPECT_TRUE(Script(Counting(100)).ends_with("line100.\n")) << "the next line starts without page breaks";
}

TEST_F(ConsoleLogger, ControlSHoldsOutputUntilAnotherKey) {
  CopyImage("Shell", "inner.efi");
  // The second round runs inside a nested shell, which stays open until the exit below.
  for (const char* Prelude : {"", "inner.efi -nostartup -nomap"}) {
    Shell(Prelude);
    Term().Strike(Ctrl('s'), "line7.");
    EXPECT_FALSE(Script(Counting(2000)).contains("line2000."));
    // A second Ctrl-S does not resume the output; it takes another key.
    EXPECT_FALSE(Answer(Ctrl('s')).contains("line"));
    EXPECT_TRUE(Answer("x").ends_with("line2000.\n")) << Prelude;
    EXPECT_TRUE(IsAtPrompt()) << "the key that resumes is not typed";
  }
  Shell("exit");
}

}  // namespace
