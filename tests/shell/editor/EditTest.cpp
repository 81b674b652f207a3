// The text editor as its user meets it: keys typed, the screen read back, and the bytes that it saves.
#include <chrono>
#include <filesystem>
#include "tests/support/shell/ShellTest.h"
#include "uefi/protocol/SimplePointer.h"

using namespace std::string_literals;

namespace {

// Each test drives the editor through the shell and judges it by the terminal and the files. Open
// starts it, Keys types, Row and the helpers built on it read the screen back, and Quit returns to
// the prompt for the next round. The helpers count on a screen of 25 rows: row 0 is the title,
// rows 1 to 23 show the text, and row 24 is the status bar, which a question covers while it
// waits.
class Edit : public ShellTest {
 protected:
  // Starts the editor; what it then shows is on the screen.
  void Open(std::string_view Arguments = {}) {
    Shell(Arguments.empty() ? "edit" : "edit " + std::string(Arguments));
    // An editor that refused its file is back at the prompt and fails here. ASSERT_TRUE returns
    // from this helper alone, so the calling test still goes on.
    ASSERT_TRUE(IsRunning() && !IsAtPrompt()) << Term().Rows();
  }
  void Keys(std::string_view Typed) { Answer(Typed); }

  std::string Row(UINTN Number) { return Term().Row(Number); }
  std::string Title() { return Row(0); }

  // The message on the status bar, without the cursor's place and the fields at the right.
  std::string Message() {
    const std::string Left = Row(24).substr(0, 59);
    // Seven blanks part the place from the message. A bar without such a gap, as under a question,
    // is taken whole. With no message only blanks are left: find_last_not_of gives npos, npos + 1
    // wraps to 0, and the result is empty.
    const size_t Gap = Left.find("       ");
    const std::string Rest = Gap == std::string::npos ? Left : Left.substr(Gap + 7);
    return Rest.substr(0, Rest.find_last_not_of(' ') + 1);
  }
  // The line and column on the status bar, as "3,4".
  std::string Place() {
    const std::string Bar = Row(24);
    // The bar begins with one blank, so " 3,4 " has its next blank at 4, and the 3 characters from
    // 1 on are "3,4".
    return Bar.substr(1, Bar.find(' ', 1) - 1);
  }

  // Leaves the editor, declining to save.
  void Quit() {
    Keys(Key::Ctrl('q'));
    // An unchanged text leaves at once. An "n" sent regardless would then be typed at the shell's
    // prompt.
    if (!IsAtPrompt())
      Keys("n");
    ASSERT_TRUE(IsAtPrompt()) << Term().Rows();
  }

  // Gives the keys and types nothing itself. It has no answer for the overwrite question, so the
  // name must be a new one.
  std::string SaveAs(std::string_view Name) { return Key::F2 + std::string(Name) + "\n"; }
};

TEST_F(Edit, FilesComeBackByteForByte) {
  // The cases mix all the line ends in one file, end with and without one, and hold NUL and bytes
  // above 0x7F. The s suffix keeps the case that begins with NUL from ending there. At two bytes a
  // character, the last case comes to about the same 0x300000 bytes as the one before it.
  const std::string Cases[] = {
      "",
      "x",
      "a\r\nb",
      "a\r\nb\r\n",
      "unix\nmac\rdos\r\nodd\n\rlast",
      "\n\r\n\r\r\n\n",
      "\0nul\x01\x1B[2J\x7F\x80\xFF end"s,
      UnicodeFile("wide\r\n\u00E9t\u00E9\nlast\r"),
      UnicodeFile(""),
      std::string(0x300000, 'x') + "\r\nlonger than the write cache",
      UnicodeFile(std::string(0x180000, 'w') + "\n"),
  };
  for (const std::string& Content : Cases) {
    // The loop variable is a reference into Cases, so the subtraction gives its index: copy0.txt
    // up to copy10.txt. A name of its own spares each case the overwrite question.
    const std::string Copy = "copy" + std::to_string(&Content - Cases) + ".txt";
    WriteFile("in.txt", Content);
    Open("in.txt");
    Keys(SaveAs(Copy));
    EXPECT_TRUE(Message().ends_with(" Lines Wrote")) << Message();
    Quit();
    EXPECT_EQ(ReadFile(Copy), Content);
    // Saving under another name must leave the file that was opened as it was.
    EXPECT_EQ(ReadFile("in.txt"), Content);
  }
}

// Control characters, DEL and the C1 controls among them, take a blank cell each, so that the rest of the line stays
// in its columns and no terminal takes them for a command.
TEST_F(Edit, ShowsControlCharactersAsBlanks) {
  // The literal is split because a hex escape takes in every hex digit after it: "\x01a" would be
  // one character, not two.
  WriteFile("in.txt",
            "\x01"
            "a\x1B[2J\x7F\x85\x9B"
            "b\xA0\xE9");
  Open("in.txt");
  EXPECT_EQ(Row(1), " a [2J   b\u00A0\u00E9");
  Keys(Key::End + "!");
  EXPECT_EQ(Row(1), " a [2J   b\u00A0\u00E9!");
  // The 12 characters of the file take 12 cells and "!" the 13th, so the cursor stands in column
  // 14. Had a control character taken no cell or two, the number would differ.
  EXPECT_EQ(Place(), "1,14");
  Quit();
}

// Each case is typed into a file, saved with Ctrl-S under its own name, and read back.
TEST_F(Edit, KeysEditTheText) {
  // Ctrl-S asks for a name and offers the file's own, which Enter accepts.
  const std::string Save = Key::Ctrl('s') + "\n";
  // In the first case Enter after "one" makes a line for "x", Delete takes the T of "TWO", and
  // Insert switches to typing over: "abc" covers "WO" and runs on past its end. In "aXa" the
  // replacing starts at the cursor, so the first "a" stays. In "aaa" each match takes two answers,
  // one to replace it and one to go on: yes yes, no yes, yes no gives "bab". Turning U+0100 into a
  // single byte keeps its low byte, 0.
  const struct {
    std::string Content, Keys, Saved;
  } Cases[] = {
      {"one\nTWO\r\n", Key::End + "\n" + "x" + Key::Down + Key::Home + Key::Delete + Key::Insert + "abc",
       "one\nx\nabc\r\n"},
      {"ab\ncd\n", Key::Down + Key::Backspace, "abcd\n"},
      {"ab\ncd", Key::End + Key::Delete, "abcd"},
      {"abc", Key::End + Key::Backspace + Key::Left + Key::Backspace, "b"},
      {"ab", Key::Right + Key::Tab + "\n", "a\r\nb"},
      {"first\nsecond", Key::Down + Key::Right + Key::Right + Key::Up + "_" + Key::End + Key::Right + "^",
       "fi_rst\n^second"},
      {"two\nlines", Key::Left + Key::Down + Key::End + Key::Right + "!" + Key::Home + Key::Left + "?", "two?\nlines!"},
      {"1\n2\n3\n", Key::Ctrl('k') + Key::Down + Key::Ctrl('u'), "2\n1\n3\n"},
      {"only", Key::Ctrl('k') + Key::Ctrl('u') + Key::Ctrl('u'), "only\r\nonly\r\n"},
      {"a\nb\nc", Key::Ctrl('g') + "3\n" + "x" + Key::F1 + Key::Esc + "y", "a\nb\nxyc"},
      {"find me\nand me", Key::Ctrl('f') + "me\ny" + "y" + "!", "find me\nand !me"},
      {"find me\nand me", Key::F4 + "me\nn" + "!", "find !me\nand me"},
      {"aXa\naa\n", Key::Right + Key::Ctrl('r') + "a\nbb\na", "aXbb\nbbbb\n"},
      {"aaa", Key::F5 + "a\nb\ny" + "y" + "n" + "y" + "y" + "n", "bab"},
      {"abab", Key::Ctrl('r') + "b\n\na", "aa"},
      {"abab", Key::Ctrl('r') + "b\nc\nx" + "c", "abab"},
      {"hi", Key::Ctrl('t'), UnicodeFile("hi")},
      {"hi", Key::F11, UnicodeFile("hi")},
      {"hi", Key::F9 + Key::F9, "hi"},
      {UnicodeFile("\u00E9\u0100."), Key::Ctrl('t'), "\xE9\x00."s},
      {"tab\tstays", Key::End + "!", "tab\tstays!"},
  };
  // The keys are bound as Typed because a variable named Keys would hide the method that is called
  // here.
  for (const auto& [Content, Typed, Saved] : Cases) {
    WriteFile("in.txt", Content);
    Open("in.txt");
    Keys(Typed + Save);
    // After a good save this leaves without a question. After a failed one it declines to save,
    // and the old content then fails the comparison.
    Quit();
    EXPECT_EQ(ReadFile("in.txt"), Saved) << Typed;
  }
}

// Replacing every match of a line of a million is one pass over the line, not one for each match.
TEST_F(Edit, ReplacesAllInALongLineAtOnce) {
  // The second line shows that replacing goes on beyond the long one. The new text "bc" has no "a"
  // in it, so nothing can match twice.
  WriteFile("long.txt", std::string(1'000'000, 'a') + "\nb a");
  Open("long.txt");
  const auto Start = std::chrono::steady_clock::now();
  Keys(Key::Ctrl('r') + "a\nbc\na");
  // Moving the rest of the line for each match would shift half a million characters on average, a
  // million times over. Ten seconds is far too short for that and ample for a single pass.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(10));
  Keys(Key::Ctrl('s') + "\n");
  Quit();
  std::string Replaced;
  for (int Match = 0; Match < 1'000'000; ++Match)
    Replaced += "bc";
  EXPECT_EQ(ReadFile("long.txt"), Replaced + "\nb bc");
}

TEST_F(Edit, NewLinesTakeTheEndOfTheLineBefore) {
  // No such file exists yet, so the text starts empty and of the UNICODE type. Its first line has
  // none before it to take an end from, and Enter gives "\r\n".
  Open("new.txt");
  EXPECT_TRUE(Title().starts_with("UEFI EDIT new.txt")) << Title();
  EXPECT_TRUE(Title().contains("UNICODE")) << Title();
  EXPECT_EQ(Message(), "0 Lines Read");
  EXPECT_FALSE(HasFile("new.txt")) << "the name was only tried";
  Keys("a\nb");
  // Saving on the way out goes straight to the file's own name, with no question about the name.
  Keys(Key::Ctrl('q') + "y");
  EXPECT_TRUE(IsAtPrompt());
  EXPECT_EQ(ReadFile("new.txt"), UnicodeFile("a\r\nb"));
}

// What each key says on the status bar, and how long it stays there.
TEST_F(Edit, MessagesLastUntilTheNextKey) {
  // Modified is true in one case alone: the first Ctrl-K cut the line, and the second found
  // nothing but the change remains. In the Ctrl-O case Enter on an empty name leaves the question
  // open. Had it closed, "a?" would have gone into the text and the title would say Modified.
  const struct {
    std::string Content, Keys, Message, Place;
    bool Modified = false;
  } Cases[] = {
      {"x", Key::F10, "Unknown Command", "1,1"},
      {"x", Key::F10 + Key::Right, "", "1,2"},
      {"x", Key::Ctrl('b'), "Unknown Command", "1,1"},
      {"x", Key::F12, "Unknown Command", "1,1"},
      {"a\nb", Key::Ctrl('g') + "3\n", "No Such Line", "1,1"},
      {"a\nb", Key::Ctrl('g') + "0\n", "No Such Line", "1,1"},
      {"a\nb", Key::Ctrl('g') + "2\n", "", "2,1"},
      {"x", Key::Ctrl('u'), "No Line to Paste", "1,1"},
      {"", Key::Ctrl('k'), "Nothing to Cut", "1,1"},
      {"only", Key::Ctrl('k') + Key::Ctrl('k'), "Nothing to Cut", "1,1", true},
      {"x", Key::Ctrl('f') + "zz\n", "Search String Not Found", "1,1"},
      {"x", Key::Ctrl('r') + "zz\nyy\n", "Search String Not Found", "1,1"},
      {"x", Key::F2 + "a|b\n", "Invalid File Name", "1,1"},
      {"x", Key::Ctrl('o') + "\n\na?\n", "Invalid File Name", "1,1"},
      {"x\ny", Key::Down + Key::Ctrl('s') + Key::Esc, "", "2,1"},
      {"x\ny", Key::Down + Key::Ctrl('s') + "\n", "2 Lines Wrote", "2,1"},
      {"ab", Key::Backspace, "", "1,1"},
  };
  // Said and Where are not named after their fields, since those names would hide Message() and
  // Place() in the loop.
  for (const auto& [Content, Typed, Said, Where, Modified] : Cases) {
    WriteFile("in.txt", Content);
    Open("in.txt");
    Keys(Typed);
    EXPECT_EQ(Message(), Said) << Typed;
    EXPECT_EQ(Place(), Where) << Typed;
    EXPECT_EQ(Title().contains("Modified"), Modified) << Typed;
    Quit();
  }
}

TEST_F(Edit, ReadOnlyFilesAreSavedUnderAnotherName) {
  WriteFile("ro.txt", "keep");
  Shell("attrib +r ro.txt");
  Open("ro.txt");
  EXPECT_TRUE(Title().contains("ReadOnly")) << Title();
  // Typing, cutting, deleting and changing the file type are each a way to modify the text, and
  // each must be refused.
  for (const std::string& Typed : {"x"s, Key::Ctrl('k'), Key::Delete, Key::Ctrl('t')}) {
    Keys(Typed);
    EXPECT_EQ(Message(), "Read Only File Can Not Be Modified");
  }
  // Enter accepts the file's own name, which the attribute protects. The save under a new name
  // succeeds, and from then on the editor works on the copy: the "y" is accepted and Ctrl-S writes
  // copy.txt.
  Keys(Key::F2 + "\n");
  EXPECT_EQ(Message(), "Access Denied");
  Keys(Key::F2 + "copy.txt\n");
  EXPECT_EQ(Message(), "1 Lines Wrote");
  EXPECT_FALSE(Title().contains("ReadOnly")) << Title();
  Keys("y" + Key::Ctrl('s') + "\n");
  Quit();
  EXPECT_EQ(ReadFile("ro.txt"), "keep");
  EXPECT_EQ(ReadFile("copy.txt"), "ykeep");
}

TEST_F(Edit, RefusesWhatItCannotEdit) {
  MakeDirectory("dir");
  // After the two bytes that mark UTF-16 comes a single one, half a character. The literal is
  // split because "a" is a hex digit too.
  WriteFile("odd.txt",
            "\xFF\xFE"
            "a");
  const std::pair<std::string, std::string> Cases[] = {
      {"edit dir", "edit: Directory Can Not Be Edited"},
      {"edit odd.txt", "edit: File Format Wrong"},
      {"edit nodir\\x.txt", "edit: Invalid File Name or Current-working-directory"},
  };
  for (const auto& [Line, Said] : Cases) {
    // Open would fail here, as it expects the editor to stay. These lines must end at the prompt
    // with the complaint on the top row.
    Shell(Line);
    EXPECT_TRUE(IsAtPrompt()) << Line;
    EXPECT_EQ(Row(0), Said) << Line;
  }
  EXPECT_FALSE(HasFile("nodir")) << "no directory is made on the way";
  EXPECT_EQ(Shell("edit a b"), "edit: Too many arguments.\n");
  EXPECT_EQ(LastError(), SHELL_INVALID_PARAMETER);
  EXPECT_EQ(Shell("edit -x"), "edit: Unknown flag - '-x'\n");
  EXPECT_EQ(LastError(), SHELL_INVALID_PARAMETER);
}

TEST_F(Edit, MakesUpANameForANewFile) {
  WriteFile("NewFile0.txt", "taken");
  Open();
  EXPECT_TRUE(Title().starts_with("UEFI EDIT NewFile1.txt")) << Title();
  // Ctrl-Q is sent by itself because Quit would answer a question and so hide that one was asked.
  Keys(Key::Ctrl('q'));
  EXPECT_TRUE(IsAtPrompt()) << "an unchanged buffer leaves at once";
  EXPECT_FALSE(HasFile("NewFile1.txt"));
  EXPECT_EQ(LastError(), SHELL_SUCCESS);
}

TEST_F(Edit, WithoutACurrentDirectoryTakesTheVolumeOfTheSearchPath) {
  WriteFile("a.txt", "A");
  StartBareShell(u"-nostartup -noversion -nomap");
  Open("a.txt");
  EXPECT_EQ(Row(1), "A");
  Quit();
  // The current directory is still set after the editor has ended, to the volume where it found
  // a.txt.
  EXPECT_EQ(Shell("cd"), "FS0:\n");
}

TEST_F(Edit, TheSaveQuestionNamesTheFileInFiftyCharacters) {
  const std::string Long = "a-file-name-long-enough-to-be-cut-short.txt";
  for (const std::string& Name : {"a.txt"s, Long}) {
    WriteFile(Name, "x");
    Open(Name);
    Keys(Key::F2);
    const std::string Question = "File to Save: [" + Name + "]";
    // The long name has 43 characters, so the question would have 15 + 43 + 1 = 59. It keeps its
    // first 46 and gains "...]", which makes 50. For a.txt it has 21 and stays whole.
    EXPECT_EQ(Row(24), Question.size() < 50 ? Question : Question.substr(0, 46) + "...]");
    Keys(Key::Esc);
    Quit();
  }
}

TEST_F(Edit, AsksBeforeWritingOverAFile) {
  WriteFile("a", "A");
  WriteFile("b", "B");
  Open("a");
  for (const std::string& Answer : {"n"s, "c"s, Key::Esc}) {
    Keys(Key::F2 + "b\n");
    EXPECT_EQ(Row(24), "File exists. Overwrite (Yes/No/Cancel) ?");
    // The "x" is none of the answers and must leave the question standing, so that the key after
    // it still counts as the answer.
    Keys("x" + Answer);
    EXPECT_EQ(ReadFile("b"), "B");
  }
  Keys(Key::F2 + "b\ny");
  EXPECT_EQ(ReadFile("b"), "A");
  // The blank after "b" makes sure that this is the whole name. The editor now works on b, and the
  // later "y" to Ctrl-Q writes there without asking about overwriting.
  EXPECT_TRUE(Title().starts_with("UEFI EDIT b ")) << Title();

  Keys("+" + Key::Ctrl('q'));
  EXPECT_EQ(Row(24), "File modified. Save (Yes/No/Cancel) ?");
  Keys("c");
  EXPECT_FALSE(IsAtPrompt());
  Keys(Key::Ctrl('q') + "y");
  EXPECT_TRUE(IsAtPrompt());
  EXPECT_EQ(ReadFile("b"), "+A");
  EXPECT_EQ(ReadFile("a"), "A");
}

TEST_F(Edit, OpensAnotherFile) {
  WriteFile("a", "A");
  WriteFile("b", "B");
  MakeDirectory("dir");
  Open("a");
  // The "x" makes the text modified, so Ctrl-O first asks about saving, and "n" drops the change.
  // Enter on an empty name keeps the question open until "b" is given.
  Keys("x" + Key::Ctrl('o') + "n" + "\n" + "b\n");
  EXPECT_TRUE(Title().starts_with("UEFI EDIT b ")) << Title();
  EXPECT_EQ(Row(1), "B");
  Keys(Key::F8 + "dir\n");
  EXPECT_EQ(Message(), "Directory Can Not Be Edited");
  EXPECT_TRUE(Title().starts_with("UEFI EDIT b ")) << Title();
  // Here the "y" before Ctrl-O is text and the one after it the answer, so b is saved as "yB"
  // before a is opened.
  Keys("y" + Key::Ctrl('o') + "y" + "a\n");
  EXPECT_EQ(Row(1), "A");
  Quit();
  EXPECT_EQ(ReadFile("a"), "A");
  EXPECT_EQ(ReadFile("b"), "yB");
}

TEST_F(Edit, ShowsHelpUntilCtrlW) {
  WriteFile("a", "text");
  Open("a");
  // The help takes the "x" without passing it to the text, which the missing "Modified" proves
  // below.
  Keys(Key::Ctrl('e') + "x");
  EXPECT_EQ(Row(3), "Control Key   Function Key   Command");
  EXPECT_EQ(Row(5), "Ctrl-G        F1             Go To Line");
  EXPECT_EQ(Row(13), "Ctrl-T        F9             File Type");
  EXPECT_EQ(Row(15), "Use Ctrl-W to exit this help");
  Keys(Key::Ctrl('w'));
  EXPECT_EQ(Row(1), "text");
  EXPECT_EQ(Row(3), "");
  EXPECT_FALSE(Title().contains("Modified"));
  Quit();
  EXPECT_TRUE(Shell("help edit").contains("Edits a text file on the full screen."));
}

TEST_F(Edit, TheScreenFollowsTheCursor) {
  std::string Lines;
  for (int Number = 1; Number <= 60; ++Number)
    Lines += "L" + std::to_string(Number) + (Number < 60 ? "\n" : "");
  WriteFile("long.txt", Lines + std::string(100, '-') + "|");
  Open("-b long.txt");  // A full screen does not pause for a page in the editor.
  EXPECT_EQ(Row(23), "L23");
  const struct {
    std::string Keys, Top, Place;
  } Steps[] = {
      {Key::PageDown, "L24", "24,1"},        {Key::Up, "L23", "23,1"},
      {Key::PageDown, "L46", "46,1"},        {Key::PageUp, "L23", "23,1"},
      {Key::Ctrl('g') + "1\n", "L1", "1,1"},
  };
  for (const auto& [Typed, Top, Where] : Steps) {
    Keys(Typed);
    EXPECT_EQ(Row(1), Top) << Typed;
    EXPECT_EQ(Place(), Where) << Typed;
  }
  Keys(Key::Ctrl('g') + "60\n" + Key::End);
  EXPECT_EQ(Place(), "60,105");
  EXPECT_EQ(Row(1), std::string(78, '-') + "|") << "from the 26th character on";
  Keys(Key::Home);
  EXPECT_EQ(Row(1), "L60" + std::string(77, '-'));
  EXPECT_EQ(Term().Cursor(), (ScreenPosition{0, 1}));
  // Text that fills a row to its last cell must not make the terminal scroll. Other kinds of
  // overrun are let through.
  for (const std::string& Overrun : Term().Overruns)
    EXPECT_FALSE(Overrun.starts_with("scrolled")) << Overrun;
  Quit();
}

// Each write, flush, deletion, open and change of information of a save fails in turn, on a volume that can rename and
// on one that cannot: until the new file is whole the old one stays, and after a failure the text is still unsaved.
TEST_F(Edit, ASaveThatFailsLosesNothing) {
  Volume& Disk = AttachVolume();
  const std::string Old = "old\r\n" + std::string(40'000, 'o');
  for (const bool CannotRename : {false, true}) {
    Disk.Faults.CannotRenameOrResize = CannotRename;
    for (NthFailure* Fault :
         {&Disk.Faults.Write, &Disk.Faults.Flush, &Disk.Faults.Delete, &Disk.Faults.Open, &Disk.Faults.SetInfo}) {
      // There is no upper bound: if a save makes three writes, rounds 1 to 3 fail one each, and
      // the fourth is not struck and ends the loop. That round also checks a save without faults.
      for (UINTN Nth = 1;; ++Nth) {
        // A copy that could not be deleted after a save is left beside the file, under a name of its own.
        for (const auto& Entry : std::filesystem::directory_iterator(VolumeDirectory().Path()))
          std::filesystem::remove(Entry.path());
        WriteFile("a.txt", Old);
        Open("a.txt");
        // The fault is armed only after this, so that it counts the operations of the save and not
        // those of opening the file.
        Keys("new ");
        *Fault = Nth;
        Keys(Key::Ctrl('s') + "\n");
        // This must be read before the fault is reset, which would lose whether it has struck.
        const bool Struck = !Fault->Pending();
        *Fault = 0;
        SCOPED_TRACE(testing::Message() << CannotRename << " " << Nth << " " << Message());
        // A fault may strike and the save still succeed, as when only a spare copy could not be
        // deleted. The title decides which content the file must have.
        const bool Saved = !Title().contains("Modified");
        EXPECT_EQ(ReadFile("a.txt"), Saved ? "new " + Old : Old);
        EXPECT_FALSE(Message().empty());
        if (!Saved) {
          Keys(Key::Ctrl('s') + "\n");
          EXPECT_EQ(ReadFile("a.txt"), "new " + Old) << "the second try succeeds";
        }
        Quit();
        if (!Struck)
          break;
      }
    }
  }
}

// The editor either goes on or ends with its message, whichever allocation fails, and leaves nothing behind.
TEST_F(Edit, SurvivesEveryFailedAllocation) {
  WriteFile("a.txt", "one\ntwo\n");
  std::vector<std::string> Typed;
  // Looping over a std::string leaves out the NUL that ends the bare literal.
  for (const char Letter : "ab\ncd"s)
    Typed.emplace_back(1, Letter);
  for (const std::string& Step :
       {Key::Ctrl('k'), Key::Ctrl('u'), Key::Ctrl('g'), "1"s, "\n"s, Key::Ctrl('r'), "b"s, "\n"s, "xyz"s, "\n"s, "a"s,
        Key::F2, "b.txt"s, "\n"s, Key::Ctrl('o'), "a.txt"s, "\n"s, "z"s})
    Typed.push_back(Step);

  for (UINT64 Nth = 1;; ++Nth) {
    Open("a.txt");
    // Counting starts once the editor is open, so the failures fall on the keys and not on its
    // start.
    const UINT64 Before = AllocationCount();
    FailAllocation(Nth);
    // A key at a time, so that none is left for the prompt when the editor ends.
    for (const std::string& Step : Typed)
      if (!IsAtPrompt())
        Keys(Step);
    FailAllocation(0);
    // Fewer than Nth allocations since the count began mean that the failing one was never
    // reached, so this round ran undisturbed and is the last.
    const bool Done = AllocationCount() - Before < Nth;
    if (IsAtPrompt()) {
      EXPECT_EQ(Row(0), "edit: Memory allocation was not successful.") << Nth;
    } else {
      // A failure may leave a question open, and Esc closes it so that Quit's Ctrl-Q reaches the
      // editor.
      Keys(Key::Esc);
      Quit();
    }
    EXPECT_EQ(ReadFile("a.txt"), "one\ntwo\n") << Nth;
    if (Done) {
      EXPECT_EQ(ReadFile("b.txt"), "axyz\ncdone\ntwo\n");
      break;
    }
  }
}

// Whichever allocation fails while every match is replaced, the lines already changed are shown and still unsaved.
TEST_F(Edit, AReplacementCutShortIsStillUnsaved) {
  WriteFile("a.txt", "xa\nxb");
  for (UINT64 Nth = 1;; ++Nth) {
    Open("a.txt");
    // The final answer is held back so that the count below covers the replacing alone.
    Keys(Key::Ctrl('r') + "x\nyy\n");
    const UINT64 Before = AllocationCount();
    FailAllocation(Nth);
    Keys("a");
    FailAllocation(0);
    if (IsAtPrompt())
      continue;
    const std::string Shown = Row(1) + "|" + Row(2);
    const bool Done = AllocationCount() - Before < Nth;
    // The help screen's end draws every line again.
    Keys(Key::Ctrl('e') + Key::Ctrl('w'));
    // The first reading shows what the replacing drew, the second what the text holds. They must
    // agree, or the screen hid a change or showed one that was not made.
    EXPECT_EQ(Row(1) + "|" + Row(2), Shown) << Nth;
    // Lines are changed from the top, so a changed first line tells whether there was any change.
    EXPECT_EQ(Title().contains("Modified"), Row(1) == "yya") << Nth;
    Quit();
    if (Done) {
      EXPECT_EQ(Shown, "yya|yyb");
      break;
    }
  }
}

// A double of a mouse whose moves the test makes.
struct Mouse : EFI_SIMPLE_POINTER_PROTOCOL {
  // Mode points into this same object, so a Mouse must stay where it was built: a copy would point
  // at the original's Resolution. The event has type 0, without a notify function, and is there to
  // be waited on.
  Mouse() : EFI_SIMPLE_POINTER_PROTOCOL{.GetState = GetStateOf, .Mode = &Resolution} {
    gBS->CreateEvent(0, 0, nullptr, nullptr, &WaitForInput);
  }
  ~Mouse() { gBS->CloseEvent(WaitForInput); }

  // The state is stored before the signal, so that whoever wakes finds it there.
  void Make(EFI_SIMPLE_POINTER_STATE Change) {
    Next = Change;
    gBS->SignalEvent(WaitForInput);
  }

  // The protocol calls a plain function, and the cast back is valid because Mouse derives from the
  // protocol. Each move is given out once; a further call gets EFI_NOT_READY until the next Make.
  static EFI_STATUS GetStateOf(EFI_SIMPLE_POINTER_PROTOCOL* This, EFI_SIMPLE_POINTER_STATE* State) {
    auto& Self = *static_cast<Mouse*>(This);
    if (!Self.Next)
      return EFI_NOT_READY;
    *State = *std::exchange(Self.Next, std::nullopt);
    return EFI_SUCCESS;
  }

  // Five counts make a column of 80, and two a row of 25.
  EFI_SIMPLE_POINTER_MODE Resolution{.ResolutionX = 8, .ResolutionY = 1, .LeftButton = true};
  std::optional<EFI_SIMPLE_POINTER_STATE> Next;
};

TEST_F(Edit, TheMousePlacesTheCursor) {
  Mouse& Pointer = Keep<Mouse>();
  Install<EFI_SIMPLE_POINTER_PROTOCOL>(&Pointer);
  WriteFile("a.txt", "first\nsecond line\nthird");
  Open("a.txt");
  const UINT8 Plain = Term().At(0, 1).Attribute;
  // Swaps the three low bits of the foreground with the background and drops the bright bit: 0x17
  // becomes 0x71.
  const UINT8 Reversed = (Plain & 0x07) << 4 | (Plain & 0x70) >> 4;

  // 15 counts at 5 a column are 3 columns, and 2 counts are one row, which leads from cell (0, 1)
  // to (3, 2), the "o" of "second". Moving alone leaves the text cursor at 1,1.
  Pointer.Make({.RelativeMovementX = 15, .RelativeMovementY = 2});
  Resume();
  EXPECT_EQ(Term().At(3, 2).Character, u'o');
  EXPECT_EQ(Term().At(3, 2).Attribute, Reversed);
  EXPECT_EQ(Term().At(0, 1).Attribute, Plain) << "the cell it left is plain again";
  EXPECT_EQ(Place(), "1,1");

  Pointer.Make({.LeftButton = true});
  Resume();
  EXPECT_EQ(Place(), "2,4");
  Keys("X");
  EXPECT_EQ(Row(2), "secXond line");

  // It stays on the screen, and a click beyond a line's end lands after its last character.
  Pointer.Make({.RelativeMovementX = 400, .RelativeMovementY = 100, .LeftButton = true});
  Resume();
  // 80 columns and 50 rows would lie beyond both edges. The click lands on the last line, after
  // the 5 characters of "third".
  EXPECT_EQ(Place(), "3,6");
  Keys(Key::Ctrl('s') + "\n");
  Quit();
  EXPECT_EQ(ReadFile("a.txt"), "first\nsecXond line\nthird");
}

}  // namespace
