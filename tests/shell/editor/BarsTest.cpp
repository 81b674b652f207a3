// The frame that both editors share: its bars, its prompt, its keys and its file names, drawn on a real screen.
#include "shell/commands/editor/Editor.h"
#include "tests/support/MachineTest.h"
#include "uefi/protocol/SimplePointer.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

class Bars : public MachineTest {
 protected:
  Bars() { Size = CurrentFrameSize().value(); }
  ~Bars() override { const EditorBarsInUse Freed; }

  std::string LastRow() const { return Term().Row(Size.LastRow()); }
  ScriptedTerminal& Term() const { return const_cast<Bars*>(this)->TestMachine::Term(); }

  // Runs a question on the machine, and gives what it answered once the keys are typed.
  std::pair<EFI_STATUS, std::string> Ask(std::u16string_view Question, UINTN Limit, std::string_view Keys) {
    Start([=, this] {
      EXPECT_SUCCESS(SetPromptText(Question));
      EXPECT_SUCCESS(SetPromptLimit(Limit));
      return ReadPromptInput(Size);
    });
    Type(Keys);
    EXPECT_FALSE(IsRunning());
    return {ExitStatus().value_or(EFI_NOT_STARTED), ToUtf8(PromptAnswer())};
  }

  FrameSize Size;
};

TEST_F(Bars, TitleKeepsItsFieldsInTheirColumns) {
  ASSERT_SUCCESS(SetTitleBarTitle(u"UEFI EDIT"));
  // The name takes 23 columns, whatever its length.
  const auto Named = [](std::string Name) { return "UEFI EDIT " + Name + std::string(23 - Name.size(), ' '); };
  const struct {
    TitleFields Fields;
    std::string Shown;
  } Cases[] = {
      {{u"fs0:\\dir\\a.txt", EditorFileType::Ascii}, Named("a.txt") + "     ASCII"},
      {{.FileName = u"b.txt", .Type = EditorFileType::Ucs2, .ReadOnly = true, .Modified = true},
       Named("b.txt") + "     UNICODE   ReadOnly   Modified"},
      {{.FileName = u"twenty-one-chars.txt!", .Type = EditorFileType::Ascii, .Modified = true},
       "UEFI EDIT twenty-one-chars....        ASCII                Modified"},
      {{u"exactly-twenty-c.txt", EditorFileType::FileBuffer}, "UEFI EDIT exactly-twenty-c.txt"},
      {{.FileName = u"blk0", .Type = EditorFileType::DiskBuffer, .Offset = 0x10, .Size = 0x400},
       Named("blk0") + "Offset 10 | Size 400"},
      {{.Type = EditorFileType::MemoryBuffer, .Modified = true, .Offset = 0x1000, .Size = 0x20},
       "UEFI EDIT Offset 1000 | Size 20Modified"},
  };
  for (const auto& [Fields, Shown] : Cases) {
    EXPECT_SUCCESS(DrawTitleBar(Fields, Size));
    EXPECT_EQ(Term().Row(0), Shown);
  }
  // Reversed colours: the console's grey on black becomes black on grey, and comes back afterwards.
  EXPECT_EQ(Term().At(0, 0).Attribute, EFI_TEXT_ATTR(EFI_BLACK, EFI_LIGHTGRAY));
  EXPECT_EQ(Term().At(79, 0).Attribute, EFI_TEXT_ATTR(EFI_BLACK, EFI_LIGHTGRAY));
  EXPECT_EQ(gST->ConOut->Mode->Attribute, EFI_LIGHTGRAY);
}

TEST_F(Bars, StatusMessageLastsUntilTheNextKey) {
  const std::string Right = "|INS|   Help: Ctrl-E";
  const auto Bar = [&](std::string Left) { return Left + std::string(59 - Left.size(), ' ') + Right; };

  ASSERT_SUCCESS(SetStatusText(u"3 Lines Read"));
  DrawStatusBar(Size, 1, 1, true);
  EXPECT_EQ(LastRow(), Bar(" 1,1       3 Lines Read"));

  // Nothing asked a refresh and nothing changed: the bar is not drawn at all.
  BlankScreenRow(Size.LastRow(), Size);
  DrawStatusBar(Size, 2, 5, true);
  EXPECT_EQ(LastRow(), "");

  // The key that produced a message shows it; the key after it clears it.
  RequestStatusRefresh();
  ASSERT_SUCCESS(SetStatusText(u"Nothing to Cut"));
  DrawStatusBar(Size, 12, 40, false);
  EXPECT_EQ(LastRow(), Bar(" 12,40       Nothing to Cut").replace(60, 3, "OVR"));
  RequestStatusRefresh();
  DrawStatusBar(Size, 12, 41, true);
  EXPECT_EQ(LastRow(), Bar(" 12,41       "));
  EXPECT_EQ(StatusText(), u"");

  ASSERT_SUCCESS(SetStatusText(u"Unknown Command"));
  DrawStatusBar(Size, kNoPosition, kNoPosition, true);
  EXPECT_EQ(LastRow(), Bar("  Unknown Command"));
  EXPECT_EQ(Term().At(79, Size.LastRow()).Attribute, EFI_LIGHTGRAY) << "the last cell is never written";
  EXPECT_EQ(Term().At(78, Size.LastRow()).Attribute, EFI_TEXT_ATTR(EFI_BLACK, EFI_LIGHTGRAY));
  EXPECT_EQ(Term().Overruns, std::vector<std::string>());
}

TEST_F(Bars, PromptTakesTypedTextUpToItsLimit) {
  const struct {
    std::u16string_view Question;
    UINTN Limit;
    std::string Keys;
    EFI_STATUS Status;
    std::string Answer, Shown;
  } Cases[] = {
      {u"Go To Line:", 6, "12" + Key::Backspace + "3\n", EFI_SUCCESS, "13", "Go To Line: 13"},
      {u"Name:", 8, "abcdefghi\n", EFI_SUCCESS, "abcdefgh", "Name: abcdefgh"},
      {u"Name:", 8, "ab" + Key::Left + Key::Tab + "\x80" + "c\n", EFI_SUCCESS, "abc", "Name: abc"},
      {u"Name:", 8, "abc" + Key::Esc, EFI_NOT_READY, "", "Name: abc"},
      {u"Find Next (Yes/No) ?", 1, Key::Left + "y", EFI_SUCCESS, "y", "Find Next (Yes/No) ?"},
      {u"Save (Yes/No/Cancel) ?", 1, Key::Esc, EFI_NOT_READY, "", "Save (Yes/No/Cancel) ?"},
  };
  for (const auto& [Question, Limit, Keys, Status, Answer, Shown] : Cases) {
    gST->ConOut->SetCursorPosition(gST->ConOut, 7, 3);
    EXPECT_EQ(Ask(Question, Limit, Keys), std::pair(Status, Answer)) << Keys;
    EXPECT_EQ(LastRow(), Shown) << Keys;
    EXPECT_EQ(Term().Cursor(), (ScreenPosition{7, 3})) << "the cursor goes back to the editing area";
    EXPECT_EQ(gST->ConOut->Mode->Attribute, EFI_LIGHTGRAY);
  }
}

TEST_F(Bars, PromptShowsTheEndOfALongAnswer) {
  Start([this] {
    EXPECT_SUCCESS(SetPromptText(u"File to Save:"));
    EXPECT_SUCCESS(SetPromptLimit(100));
    return ReadPromptInput(Size);
  });
  std::string Typed;
  for (char Letter = 'a'; Typed.size() < 70; Letter = Letter == 'z' ? 'a' : Letter + 1)
    Typed += Letter;
  Type(Typed);
  // The answer area ends one column short of the edge, behind "File to Save: ".
  EXPECT_EQ(LastRow(), "File to Save: " + Typed.substr(70 - 65));
  EXPECT_EQ(Term().Cursor(), (ScreenPosition{79, Size.LastRow()}));
  Type(std::string(5, '\b'));
  EXPECT_EQ(LastRow(), "File to Save: " + Typed.substr(0, 65));
  Type("\n");
  EXPECT_EQ(ExitStatus(), EFI_SUCCESS);
  EXPECT_EQ(ToUtf8(PromptAnswer()), Typed.substr(0, 65));
}

TEST_F(Bars, LetterQuestionsIgnoreOtherKeys) {
  Start([this] {
    const Result<CHAR16> Letter = AskForLetter(u"Replace (Yes/No/All/Cancel) ?", u"YNAC", Size);
    return Letter == u'A' ? EFI_SUCCESS : EFI_NOT_FOUND;
  });
  Type("x\nq");
  EXPECT_TRUE(IsRunning());
  Type("a");
  EXPECT_EQ(ExitStatus(), EFI_SUCCESS);
}

EFI_STATUS mRan = EFI_NOT_STARTED;

TEST_F(Bars, KeysReachTheirCommands) {
  static constexpr KeyMenuRow kRows[] = {
      {8, [] { return mRan = EFI_SUCCESS; }},
      {9, [] { return mRan = EFI_DEVICE_ERROR; }},
      {10, nullptr},
      {11, [] { return mRan = EFI_ABORTED; }},
  };
  static constexpr ControlKeyTable kControls = {
      nullptr, nullptr, nullptr, nullptr, nullptr, [] { return mRan = EFI_VOLUME_FULL; },
  };
  SetMenuItems(kRows);
  SetControlItems(kControls);

  const struct {
    EFI_INPUT_KEY Key;
    EFI_STATUS Menu, Control, Ran;
  } Cases[] = {
      {{SCAN_F1, 0}, EFI_SUCCESS, EFI_NOT_FOUND, EFI_SUCCESS},
      {{SCAN_F2, 0}, EFI_DEVICE_ERROR, EFI_NOT_FOUND, EFI_DEVICE_ERROR},
      {{SCAN_F3, 0}, EFI_SUCCESS, EFI_NOT_FOUND, EFI_NOT_STARTED},  // beyond the end of the table
      {{SCAN_NULL, 5}, EFI_SUCCESS, EFI_SUCCESS, EFI_VOLUME_FULL},  // Ctrl-E; its own failure stays its own
      {{SCAN_NULL, 6}, EFI_SUCCESS, EFI_NOT_FOUND, EFI_NOT_STARTED},
      {{SCAN_NULL, 27}, EFI_SUCCESS, EFI_NOT_FOUND, EFI_NOT_STARTED},
  };
  for (const auto& [Key, Menu, Control, Ran] : Cases) {
    mRan = EFI_NOT_STARTED;
    ASSERT_SUCCESS(SetStatusText(u""));
    if (Key.ScanCode != SCAN_NULL)
      EXPECT_EQ(RunFunctionKeyItem(Key), Menu) << Key.ScanCode;
    EXPECT_EQ(RunControlKeyItem(Key), Control) << int{Key.UnicodeChar};
    EXPECT_EQ(mRan, Ran) << Key.ScanCode << " " << int{Key.UnicodeChar};
    EXPECT_EQ(StatusText() == u"Unknown Command", Key.ScanCode == SCAN_F3) << Key.ScanCode;
  }
}

TEST_F(Bars, FileNamesMustBeUsable) {
  const std::pair<std::u16string, bool> Cases[] = {
      {u"a.txt", true},
      {u"fs0:\\dir\\notes", true},
      {u"fs0:x", true},
      {std::u16string(255, u'n'), true},
      {u"dir\\" + std::u16string(256, u'n'), false},
      {std::u16string(300, u'n') + u"\\short", true},
      {u"a|b.txt", false},
      {u"dir|\\b.txt", false},
      {u"dir\\", false},
      {u"fs0:", false},
      {u"", false},
      {u"a\tb", false},
      {u"\"a\"", false},
      {u"a*", false},
      {u"a/b", false},
      {u"a<", false},
      {u"a>", false},
      {u"a?", false},
  };
  for (const auto& [Name, Valid] : Cases)
    EXPECT_EQ(CheckEditFileName(Name), Valid) << ToUtf8(Name.substr(0, 20));
}

TEST_F(Bars, PointerMovesByWholeCells) {
  static EFI_SIMPLE_POINTER_MODE Mode{.ResolutionX = 2, .ResolutionY = 0};
  static EFI_SIMPLE_POINTER_STATE Next;
  static EFI_SIMPLE_POINTER_PROTOCOL Mouse{
      .GetState =
          [](auto, EFI_SIMPLE_POINTER_STATE* State) {
            *State = std::exchange(Next, {});
            return EFI_SUCCESS;
          },
      .Mode = &Mode,
  };
  Install<EFI_SIMPLE_POINTER_PROTOCOL>(&Mouse);

  EditorPointer Pointer;
  Pointer.Locate();
  ASSERT_TRUE(Pointer.InUse());
  // A hundred counts at two a millimetre cross the screen's 80 columns. What is left of a step is kept only in whole
  // counts: 1 + 1 makes one column and nothing over, and 3 more make two columns.
  const struct {
    INT32 X, Y;
    INTN Columns;
  } Steps[] = {{1, 5, 0}, {1, 0, 1}, {3, 0, 2}, {-4, -7, -3}, {125, 0, 100}};
  for (const auto& [X, Y, Columns] : Steps) {
    Next = {.RelativeMovementX = X, .RelativeMovementY = Y, .LeftButton = true};
    const auto Motion = Pointer.Read(Size);
    ASSERT_TRUE(Motion);
    EXPECT_EQ(Motion->Columns, Columns) << X;
    EXPECT_EQ(Motion->Rows, 0) << "a device without resolution does not move that way";
    EXPECT_TRUE(Motion->LeftButton);
  }
}

}  // namespace
