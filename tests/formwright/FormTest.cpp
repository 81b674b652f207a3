// A form on the screen: its layout, its footer and help, moving about in it, and the life of the image.
#include "lib/base/Event.h"
#include "lib/base/Variable.h"
#include "tests/formwright/EngineTest.h"
#include "uefi/protocol/BrowserExtension.h"
#include "uefi/protocol/HiiPopup.h"

namespace {

const std::string kWide = "\uFFF1", kNarrow = "\uFFF0";

std::string Padded(const std::string& Text, int Cells) { return Text + Times(Cells - ToUcs2(Text).size(), " "); }

struct FormScreen : EngineTest {
  // The only way out of a front page or a modal form is to select something.
  void SelectAndLeave() {
    Type(Key::Enter);
    EXPECT_EQ(ExitStatus(), EFI_SUCCESS);
  }

  void Refresh() {
    gBS->SignalEvent(Form.RefreshEvent);
    EXPECT_EQ(Finish(), EFI_SUCCESS);
    EXPECT_EQ(Input.Action, USER_ACTION_IDLE);
  }
};

TEST_F(FormScreen, OrdinaryFormHasItsPlacesAndColours) {
  Form.Title = String("Settings");
  Form.SettingChanged = TRUE;
  AddHotKey(SCAN_F10, USER_ACTION_SAVE, u"F10=Save");
  AddHotKey(SCAN_F9, USER_ACTION_DEFAULTS, u"F9=Reset to Defaults");
  auto& Heading = Add(Ifr::Subtitle(String("Heading")));
  Add(Ifr::Checkbox(Asking("Nested", "Some help")), &Heading.NestedStatements);
  Add(Ifr::Label(1));
  Add(Ifr::Goto(Asking("A reference spans both columns without a break"), 2));
  Add(Ifr::Text(String("A prompt that is longer than its column"), 0, String("Second"))).Attribute = 0x2;
  Show();

  const std::pair<std::string, std::string> Places[] = {
      {"┌" + Times(78, "─") + "┐", "0,0 1F"},
      {"Settings", "35,1 1F"},
      {"Heading", "3,4 71"},
      {"Nested", "5,5 70"},
      {"[ ]", "30,5 07"},
      {"Some help", "57,4 71"},
      {"► A reference spans both columns without a break", "1,6 70"},
      {"A prompt that is longer    Second", "3,7 78"},
      {"than its column", "3,8 78"},
      {"F9=Reset to Defaults", "26,21 07"},
      {"F10=Save", "52,21 07"},
      {"↑↓=Move Highlight", "2,22 07"},
      {"<Spacebar>Toggle Checkbox", "26,22 07"},
      {"Esc=Exit", "52,22 07"},
      {"Configuration changed", "52,24 0E"},
  };
  for (const auto& [Text, Expected] : Places)
    EXPECT_EQ(Place(Text), Expected) << Text;
  EXPECT_EQ(Term().Row(20), Term().Row(0));
  EXPECT_EQ(Term().Row(23), Term().Row(2));
  EXPECT_EQ(Coloured(0x00, 0, 23), "");
  EXPECT_FALSE(Term().CursorVisible());

  Type(Key::Esc);
  EXPECT_EQ(Input.Action, USER_ACTION_CLOSE_FORM);
  Find<FormDisplayProtocol>()->ExitScreen();
  EXPECT_EQ(Coloured(0x07, 0, 24), Times(80 * 25, " "));
}

TEST_F(FormScreen, FrontPageHasABannerAndNoEscape) {
  const auto Banner = [&](const char* Text, UINT16 Line, UINT8 Alignment) {
    Add(Ifr::Banner(String(Text), Line, BannerAlignment{Alignment}), &Form.FormSetStatements);
  };
  Banner("Early", 1, 0);
  Add(Ifr::FormSet({}, Ifr::Classes(START_SCREEN_FORMSET_GUID)), &Form.FormSetStatements);
  Banner("Left", 0, 0);
  Banner("Middle", 2, 1);
  Banner("Right", 5, 2);
  Banner("Outside", 6, 0);
  Banner("Outside", 0, 3);
  AddAction("Continue");
  Show(Key::Esc);

  EXPECT_EQ(Place("Left"), "1,0 71");
  EXPECT_EQ(Place("Middle"), "26,2 71");
  EXPECT_EQ(Place("Right"), "53,5 71");
  EXPECT_EQ(Place("Continue"), "3,7 07");
  for (const char* Absent : {"Early", "Outside", "Esc=Exit", "─"})
    EXPECT_FALSE(Shows(Absent)) << Absent;
  ASSERT_TRUE(IsRunning());
  SelectAndLeave();
}

// Banner texts come from tables that anyone may fill, such as SMBIOS; a long one stops before the next on its line.
TEST_F(FormScreen, ALongBannerTextEndsBeforeTheNextOne) {
  const auto Banner = [&](const std::string& Text, UINT16 Line, UINT8 Alignment) {
    Add(Ifr::Banner(String(Text), Line, BannerAlignment{Alignment}), &Form.FormSetStatements);
  };
  Add(Ifr::FormSet({}, Ifr::Classes(START_SCREEN_FORMSET_GUID)), &Form.FormSetStatements);
  const std::string Long(100, 'Q');
  Banner(Long, 1, 0);
  Banner("2.60 GHz", 1, 2);
  Banner(Long, 2, 0);
  Banner("Middle", 2, 1);
  Banner(Long, 3, 1);
  Banner("", 3, 2);
  AddAction("Continue");
  Show();

  EXPECT_EQ(Term().Row(1).substr(0, 62), " " + std::string(51, 'Q') + " 2.60 GHz");
  EXPECT_EQ(Term().Row(2).substr(0, 32), " " + std::string(24, 'Q') + " Middle");
  EXPECT_EQ(Term().Row(3), std::string(26, ' ') + std::string(54, 'Q'));
  EXPECT_EQ(Place("Continue"), "3,7 07");
  SelectAndLeave();
}

TEST_F(FormScreen, ModalFormIsInsetAndIgnoresEscapeAndHotKeys) {
  Form.Attribute = DisplayFormRecord::kModal;
  AddHotKey(SCAN_F1, USER_ACTION_GOTO, u"F1");
  auto& Agree = Add(Ifr::Checkbox(Asking("Agree", "Help")));
  Show(Key::Esc + Key::F1);
  EXPECT_EQ(Term().Rows(), Times(4, "\n") + Times(16, " ") + "Agree" + Times(22, " ") + "[ ]" + Times(21, "\n"));
  EXPECT_EQ(Coloured(0x70, 3, 3).size(), 80 - 2 * 13);
  Type(" ");
  EXPECT_EQ(Input.SelectedStatement, &Agree);
  EXPECT_EQ(Input.InputValue.Value.b, TRUE);
}

TEST_F(FormScreen, BadRectanglesAreRefused) {
  for (const EFI_SCREEN_DESCRIPTOR Screen : std::initializer_list<EFI_SCREEN_DESCRIPTOR>{
           {0, 81, 0, 25}, {0, 80, 0, 26}, {9, 9, 0, 25}, {0, 80, 25, 0}, {4, 6, 0, 25}, {0, 80, 11, 25}}) {
    Form.Screen = &Screen;
    Show();
    EXPECT_EQ(ExitStatus(), EFI_INVALID_PARAMETER) << Screen.RightColumn << " " << Screen.TopRow;
  }
  EXPECT_EQ(Find<FormDisplayProtocol>()->ShowForm(nullptr, &Input), EFI_INVALID_PARAMETER);
}

TEST_F(FormScreen, NothingIsDrawnOutsideEvenTheSmallestRectangle) {
  const std::string Long = Times(20, "long ") + kWide + Times(30, "字") + "\t\b\r\n\n";
  Form.Title = String(Long);
  Form.SettingChanged = TRUE;
  AddHotKey(SCAN_F1, USER_ACTION_SAVE, u"A hot key with much to say for itself");
  auto& Choice = Add(Ifr::OneOf<UINT8>(Asking(Long, Long)));
  AddOptions(Choice, {Long, "", Long});
  Choice.CurrentValue.Value.u8 = 1;
  Add(Ifr::Numeric<UINT64>(Asking(Long), {}));
  SetBuffer(Add(Ifr::String(Asking(""), 0, 255)), EFI_IFR_TYPE_STRING, BytesOf(u"text"));
  Add(Ifr::Date(Asking(Long)));
  Add(Ifr::Bare(EFI_IFR_NUMERIC_OP));

  for (const UINTN Width : {3, 4, 10, 13, 30}) {
    const EFI_SCREEN_DESCRIPTOR Screen{20, 20 + Width, 5, 20};
    Form.Screen = &Screen;
    Show();
    for (const std::string& Keys : {Key::Enter, Key::Down, std::string("1x"), Key::Esc, Key::F1, std::string("ndu"),
                                    Key::Down, Key::Enter, std::string("1x"), Key::Esc, Key::Down, Key::Enter, Key::Esc,
                                    Key::Down, Key::Enter, Key::Esc, Key::PageDown, Key::PageUp, Key::Up}) {
      ASSERT_TRUE(IsRunning());
      Type(Keys);
      for (UINTN Row = 0; Row < 25; ++Row)
        for (UINTN Column = 0; Column < 80; ++Column)
          if (Row < 5 || Row >= 20 || Column < 20 || Column >= 20 + Width)
            ASSERT_EQ(Term().At(Column, Row), ScreenCell(u' ', 0x00)) << Width << ": " << Column << "," << Row;
    }
    Leave();
  }
}

TEST_F(FormScreen, WideGlyphsTakeTwoCells) {
  Form.Title = String(kWide + "設定値");
  auto& Choice = Add(Ifr::OneOf<UINT8>(Asking(kWide + Times(13, "字") + "次" + kNarrow + "end")));
  AddOptions(Choice, {kWide + "有"});
  Choice.CurrentValue.Value.u8 = 1;
  Show();
  EXPECT_EQ(Place("設"), "36,1 1F");
  EXPECT_EQ(Place("値"), "40,1 1F");
  EXPECT_EQ(Place("次"), "3,5 70");
  EXPECT_EQ(Place("end"), "5,5 70");
  EXPECT_EQ(Place("<有" + kWide + ">  "), "30,4 07");
}

TEST_F(FormScreen, KeyHelpFollowsTheStatement) {
  const auto Row = [](const char* First, const char* Second, const char* Third) {
    return "│ " + Padded(First, 24) + Padded(Second, 26) + Padded(Third, 27) + "│";
  };
  const std::string Blank = Row("", "", ""), Adjust = Row("+/- =Adjust Value", "", "");
  const std::string Select = Row("↑↓=Move Highlight", "<Enter>=Select Entry", "Esc=Exit");
  const std::string Complete = Row("", "<Enter>=Complete Entry", "Esc=Exit Entry");
  const auto Expect = [&](const std::string& Keys, const std::string& Upper, const std::string& Lower) {
    Show(Keys);
    EXPECT_EQ(Term().Row(21), Upper);
    EXPECT_EQ(Term().Row(22), Lower);
  };
  Expect("", Blank, Row("", "", "Esc=Exit"));
  Add(Ifr::Text(String("Text"), 0));
  Add(Ifr::Numeric<UINT8>(Asking("Stepped"), {.Step = 1}));
  Add(Ifr::Numeric<UINT8>(Asking("Hex"), {.Display = EFI_IFR_DISPLAY_UINT_HEX}));
  Add(Ifr::Time(Asking("Time")));
  auto& Order = Add(Ifr::OrderedList(Asking("Order"), 1, 0));
  AddOptions(Order, {"One"});
  SetBuffer(Order, EFI_IFR_TYPE_BUFFER, std::array<UINT8, 1>{1});

  Expect("\n", Blank, Row("↑↓=Move Highlight", "", "Esc=Exit"));
  Expect("v", Adjust, Select);
  Expect("v\n", "│ " + Padded("", 24) + Padded("0123456789 are valid inputs", 53) + "│", Complete);
  Expect("v\n" + Key::Esc, Adjust, Select);
  Expect("vv+", Blank, Select);
  Expect("vv\n", Row("", "0-9 a-f are valid inputs", ""), Complete);
  Expect("vvv", Adjust, Row("↑↓→←=Move Highlight", "<Enter>=Select Entry", "Esc=Exit"));
  Expect("^\n", Row("+ =Move Selection Up", "", "- =Move Selection Down"),
         Row("↑↓=Move Highlight", "<Enter>=Complete Entry", "Esc=Exit Entry"));
}

TEST_F(FormScreen, HotKeysFillTheFooterAndAreConfirmed) {
  AddHotKey(SCAN_F1, USER_ACTION_SAVE | USER_ACTION_EXIT, u"First");
  AddHotKey(SCAN_F2, USER_ACTION_GOTO, u"Second", 9);
  AddHotKey(SCAN_F3, USER_ACTION_DISCARD | USER_ACTION_DEFAULTS | USER_ACTION_RESET, u"Third", 2);
  for (const CHAR16* Help : {u"Fourth", u"Fifth", u"Sixth", u"Seventh"})
    AddHotKey(SCAN_F3, USER_ACTION_SAVE, Help);
  Show(Key::Down + Key::Enter + Key::F4);
  EXPECT_EQ(Place("First"), "52,21 07");
  EXPECT_EQ(Place("Third"), "2,21 07");
  EXPECT_EQ(Place("Fifth"), "26,20 07");
  EXPECT_EQ(Place("Seventh"), "52,19 07");

  const std::string Before = Term().Rows();
  for (const std::string& Refusal : {std::string("x\nN"), Key::Esc}) {
    Type(Key::F1);
    EXPECT_TRUE(Shows(" Save configuration changes and exit? "));
    EXPECT_TRUE(Shows("│Press 'Y' to confirm, 'N'/'ESC' to ignore.│"));
    Type(Refusal);
    EXPECT_EQ(Term().Rows(), Before);
  }
  Type(Key::F3);
  EXPECT_TRUE(Shows("Discard configuration changes and load default configuration and reset?"));
  Type("y");
  EXPECT_EQ(Input.Action, 0xB);
  EXPECT_EQ(Input.DefaultId, 2);
  Show(Key::F2);
  EXPECT_EQ(Input.Action, USER_ACTION_GOTO);
  EXPECT_EQ(Input.DefaultId, 0);
}

TEST_F(FormScreen, LongHelpIsPaged) {
  const auto Lines = [](int Count) {
    std::string Help;
    for (int Line = 1; Line <= Count; ++Line)
      Help += Printed("Line %d.\r\n", Line);
    return Help;
  };
  AddAction("Long", Lines(28));
  AddAction("Fits", Lines(15));
  Add(Ifr::Time(Asking("Broken"))).CurrentValue.Value.time.Hour = 0xFF;
  Show("u");
  EXPECT_EQ(Place("Line 14."), "57,17 71");
  EXPECT_EQ(Place("More (D/d)"), "63,18 7E");
  Type("d");
  EXPECT_EQ(Place("More (U/u)"), "63,4 7E");
  EXPECT_EQ(Place("Line 15."), "57,5 71");
  EXPECT_EQ(Place("Line 27."), "57,17 71");
  Type("Dd");
  EXPECT_EQ(Place("Line 28."), "57,5 71");
  EXPECT_FALSE(Shows("More (D/d)") || Shows("Line 27."));
  Type("U");
  EXPECT_EQ(Place("Line 15."), "57,5 71");
  Type("vd");
  EXPECT_EQ(Place("Line 15."), "57,18 71");
  Type("v");
  EXPECT_EQ(Place(" Get date/time fail,"), "57,4 71");
  EXPECT_EQ(Coloured(), "[??:");
}

TEST_F(FormScreen, KeysMoveTheHighlightAndThePage) {
  Add(Ifr::Subtitle(String("Heading")));
  AddActions(39);
  AddAction("Grey").Attribute = DisplayStatementRecord::kGrey;
  AddAction("Fixed").Attribute = DisplayStatementRecord::kReadOnly;
  const struct {
    std::string Keys, Highlight, Top, Arrows;
  } Steps[] = {
      {Times(13, Key::Down), "Item 14", "Heading", "↓"},
      {"V", "Item 15", "Item 1 ", "↑↓"},
      {Times(14, Key::Up), "Item 1", "Item 1 ", "↑↓"},
      {"^", "Item 1", "Heading", "↓"},
      {"^", "Item 39", "Item 27", "↑"},
      {"v", "Item 1", "Heading", "↓"},
      {Key::PageDown, "Item 15", "Item 15", "↑↓"},
      {Key::Up, "Item 14", "Item 14", "↑↓"},
      {Key::PageDown, "Item 29", "Item 29", "↑"},
      {Key::PageDown, "Item 39", "Item 29", "↑"},
      {Key::PageUp, "Item 14", "Item 14", "↑↓"},
      {Key::PageUp, "Item 1", "Heading", "↓"},
  };
  Show();
  EXPECT_EQ(Place("↓  "), "55,19 7C");
  for (const auto& [Keys, Highlight, Top, Arrows] : Steps) {
    Type(Keys);
    EXPECT_EQ(Coloured(), Highlight);
    EXPECT_EQ(Term().Row(4).substr(3) + " ", Top.ends_with(' ') ? Top : Top + " ") << Highlight;
    EXPECT_EQ(Coloured(0x7C, 3, 19), Arrows) << Highlight;
  }
}

TEST_F(FormScreen, ArrowsScrollThroughALongRunOfSubtitles) {
  AddAction("First");
  for (int Number = 1; Number <= 30; ++Number)
    Add(Ifr::Subtitle(String(Printed("Sub %d", Number))));
  AddAction("Last");
  const struct {
    std::string Keys, Highlight, Top;
  } Steps[] = {
      {"", "First", "First"},        {Key::Down, "", "Sub 15"},   {Key::Down, "Last", "Sub 17"},
      {Key::Down, "First", "First"}, {Key::Up, "Last", "Sub 17"}, {Key::Up, "", "Sub 2"},
      {Key::Up, "First", "First"},
  };
  Show();
  for (const auto& [Keys, Highlight, Top] : Steps) {
    Type(Keys);
    EXPECT_EQ(Coloured(), Highlight) << Top;
    EXPECT_EQ(Term().Row(4).substr(3), Top) << Highlight;
  }
}

TEST_F(FormScreen, TallAndGreyOptionsCanBeReadButNotSelected) {
  Form.Attribute = DisplayFormRecord::kAllGrey;
  std::string Tall;
  for (int Line = 1; Line <= 40; ++Line)
    Tall += Printed("Line %d.\n", Line);
  Add(Ifr::Checkbox(Asking(Tall)));
  Show("\n " + Key::PageDown);
  EXPECT_EQ(Place("Line 16."), "3,4 78");
  Type(Key::PageDown + Key::PageDown + Key::PageUp + Key::PageUp + Key::Up);
  EXPECT_EQ(Place("Line 40."), "3,18 78");
  EXPECT_EQ(Coloured(), "");
  EXPECT_TRUE(IsRunning());
}

TEST_F(FormScreen, PositionSurvivesARefreshAndAReturn) {
  const Event Refreshed = *Event::Create(0);
  Form.RefreshEvent = Refreshed.Get();
  const auto Twin = Ifr::Text(String("Twin"), 0);
  const auto Date = Ifr::Date(Asking("Date"));
  DisplayStatementRecord* Last = nullptr;
  const auto Build = [&](int Before) {
    ClearForm();
    AddActions(Before);
    for (int Count = 0; Count < 30; ++Count)
      Add(Twin);
    Last = &Add(Date);
    Last->CurrentValue.Value.date = {2024, 2, 29};
  };
  Build(0);
  Show(Times(20, "v") + "^^^");
  Refresh();
  Build(5);
  Form.Highlighted = Last;
  Show();
  EXPECT_EQ(Coloured(0x07, 15, 15), "Twin");
  Type(Times(13, "v") + Key::Right + Key::Right + Key::Right + Key::Left);
  EXPECT_EQ(Coloured(), "29/");

  Show();
  EXPECT_EQ(Coloured(), "29/");
  Leave();
  Form.FormId = 2;
  Show();
  EXPECT_EQ(Place("[02/"), "30,18 07");
  Leave();
  Form.Highlighted = nullptr;
  Show();
  EXPECT_EQ(Coloured(), "Item 1");
  Leave();
}

TEST_F(FormScreen, RunningOutOfMemoryIsReportedAndLeavesNothingBehind) {
  auto& Order = Add(Ifr::OrderedList(Asking("Order", "Help"), 2, 0));
  AddOptions(Order, {"One", "Two"});
  SetBuffer(Order, EFI_IFR_TYPE_BUFFER, std::array<UINT8, 2>{1, 2});
  const UINT64 Before = AllocationCount();
  Show("\n-\n");
  for (UINT64 Nth = AllocationCount() - Before; Nth > 0; --Nth) {
    FailAllocation(Nth);
    Show();
    for (const char* Keys : {"\n", "-", "\n"})
      if (IsRunning())
        Type(Keys);
    Leave();
    EXPECT_TRUE(ExitStatus() == EFI_SUCCESS || ExitStatus() == EFI_OUT_OF_RESOURCES) << Nth;
  }
}

TEST_F(FormScreen, RestartedInFrenchItRegistersItsHotKeys) {
  ASSERT_SUCCESS(gBS->UnloadImage(Engine));
  EXPECT_EQ(Find<FormDisplayProtocol>(), nullptr);
  EXPECT_EQ(Find<EFI_HII_POPUP_PROTOCOL>(), nullptr);
  EXPECT_EQ(ListHiiHandles()->size(), 1);

  static std::string Registered;
  static BrowserExtensionProtocol Browser;
  Registered.clear();
  Browser.AddBrowserHotKey = [](const EFI_INPUT_KEY* Key, UINT32 Action, EFI_DEFAULT_ID, CHAR16* Help) {
    Registered += Printed("%X %d ", Key->ScanCode, Action) + ToUtf8(Text::Adopt(Help)) + ";";
    return EFI_SUCCESS;
  };
  Install<BrowserExtensionProtocol>(&Browser);
  ASSERT_SUCCESS(WriteVariable(u"PlatformLang", EFI_GLOBAL_VARIABLE, kVariableBsRt, BytesOf("fr-FR")));
  StartDriver("Formwright");
  EXPECT_EQ(Registered, "14 4 F10=Enregistrer;13 2 F9=Valeurs par défaut;");

  AddAction("Continuer");
  Show();
  EXPECT_EQ(Place("Échap=Quitter"), "52,22 07");
  Leave();
  UINTN Answer = 0;
  Start([&] { return Answer = Find<FormDisplayProtocol>()->AskSaveChanges(), EFI_SUCCESS; });
  EXPECT_TRUE(Shows("Enregistrer et quitter ?"));
  Type("y");
  EXPECT_EQ(Answer, USER_ACTION_SAVE);
}

}  // namespace
