// The form browser and the display engine together, between a user's keys and a driver's settings.
#include <malloc.h>

#include "lib/hii/Config.h"
#include "tests/support/MachineTest.h"
#include "tests/support/forms/FormOwner.h"
#include "tests/support/forms/FormPilot.h"
#include "uefi/protocol/BrowserExtension.h"

namespace {

// Runs the form browser with the display engine on top of it, types keys as a user would, and
// compares the screen, the owner's callbacks and the stored settings. Settings is the driver's
// storage, and the offset of each member ties a question to its bytes; it is packed so that whole
// structures can be compared as bytes. A test composes forms from the fixture's helpers, Show
// publishes and opens them, and FormPilot works the keys. Edits live in the browser until they are
// saved, so Fetch shows the edited values and Stored what has reached the owner.
struct [[gnu::packed]] Settings {
  UINT8 Box = FALSE;
  UINT8 Other = FALSE;
  UINT16 Number = 7;
  UINT32 Colour = 1;
  UINT16 Order[3] = {1, 2, 3};
  CHAR16 Name[6] = u"old";
  CHAR16 Secret[8] = {};
  EFI_HII_DATE Date{2024, 2, 29};
  EFI_HII_TIME Time{23, 59, 0};
};

// Counted from 1, so kGo is 10 and kAct is 11 in the owner's history strings.
enum : EFI_QUESTION_ID { kBox = 1, kOther, kNumber, kColour, kOrder, kName, kSecret, kDate, kTime, kGo, kAct };
constexpr UINT8 kCalls = EFI_IFR_FLAG_CALLBACK;
using Call = FormOwner::Call;

// The helpers from Box to Inner return encoded opcodes that nest freely. Their prompts go into the
// owner's string package while the form is being composed, so Owner must exist by then.
class FormBrowser : public MachineTest {
 protected:
  FormBrowser() {
    for (const char* Image : {"CoreServices", "HiiServices", "FormBrowser", "Formwright"})
      StartDriver(Image);
    Owner.emplace(BytesOf(Stored));
  }

  // The form is left only after a test that passed. The second look at HasFailure also catches a
  // failure while leaving, and then prints the screen. Both owners go before the machine is torn
  // down.
  void TearDown() override {
    if (!HasFailure())
      Form.Leave();
    if (HasFailure())
      std::printf("%s\n", Term().Rows().c_str());
    EXPECT_EQ(Form.Overruns(), std::vector<std::string>());
    Second.reset();
    Owner.reset();
    MachineTest::TearDown();
  }

  EFI_STRING_ID Say(TextView String) { return Owner->Say(String); }
  Ifr::Question Ask(EFI_QUESTION_ID Id, TextView Prompt, UINT16 Offset, UINT8 Flags = 0) {
    return {.Id = Id, .Prompt = Say(Prompt), .Store = FormOwner::kStore, .Offset = Offset, .Flags = Flags};
  }
  auto Box(UINT8 Flags = 0) { return Ifr::Checkbox(Ask(kBox, u"Box", offsetof(Settings, Box), Flags)); }
  auto Other() { return Ifr::Checkbox(Ask(kOther, u"Other", offsetof(Settings, Other))); }
  // Content takes opcodes that belong inside the question, such as a default or a check of its
  // value.
  auto Number(UINT8 Flags = 0, const auto&... Content) {
    return Ifr::Numeric<UINT16>(Ask(kNumber, u"Number", offsetof(Settings, Number), Flags), {.Maximum = 999},
                                Content...);
  }
  // Blue needs more than 16 bits, so a value cut short on its way would show. It is also the
  // default, while Settings starts with Red.
  auto Colour(UINT8 Flags = 0) {
    return Ifr::OneOf<UINT32>(Ask(kColour, u"Colour", offsetof(Settings, Colour), Flags),
                              Ifr::Option(Say(u"Red"), UINT32{1}),
                              Ifr::Option(Say(u"Blue"), UINT32{0x10000}, EFI_IFR_OPTION_DEFAULT));
  }
  // At most 7 characters, which leaves room for the terminator in Secret.
  auto Secret(UINT8 Flags = 0) {
    return Ifr::Password(Ask(kSecret, u"Secret", offsetof(Settings, Secret), Flags), 2, 7);
  }
  auto Go(EFI_FORM_ID To, UINT8 Flags = 0) { return Ifr::Goto({.Id = kGo, .Prompt = Say(u"Go"), .Flags = Flags}, To); }
  auto Act() { return Ifr::Action({.Id = kAct, .Prompt = Say(u"Act")}); }
  auto First(const auto&... Content) { return Ifr::Form(1, Say(u"First"), Content...); }
  auto Inner(const auto&... Content) { return Ifr::Form(2, Say(u"Inner"), Content...); }

  void Show(const auto&... Forms) {
    Owner->Publish(Ifr::Join(Forms...));
    Form.Send(Owner->Handle());
  }

  // Has the owner do something on one action of one question.
  void On(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID Id, const std::function<EFI_STATUS(const Call&)>& Do) {
    // Handlers form a chain: the capture copies the present callback before the assignment
    // replaces it. The newest handler is asked first, and calls that it does not match fall
    // through to the older ones.
    Owner->OnCallback = [=, Otherwise = Owner->OnCallback](const Call& Made) {
      return Made.Action == Action && Made.Id == Id ? Do(Made) : Otherwise(Made);
    };
  }
  void RequestOnAct(EFI_BROWSER_ACTION_REQUEST Request) {
    On(EFI_BROWSER_ACTION_CHANGED, kAct, [=](const Call& Made) {
      Made.Request = Request;
      return EFI_SUCCESS;
    });
  }

  // Reads the values being edited in the open browser, not Stored.
  static Settings Fetch() {
    Settings Edited;
    EXPECT_SUCCESS(FetchBrowserData(FormOwner::kGuid, FormOwner::kStoreName, BytesOf(Edited)));
    return Edited;
  }
  // Pushes the whole structure back with one member changed, so other edits survive.
  static EFI_STATUS PushNumber(UINT16 New) {
    Settings Edited = Fetch();
    Edited.Number = New;
    return PushBrowserData(FormOwner::kGuid, FormOwner::kStoreName, BytesOf(Edited));
  }
  std::u16string TextOf(EFI_STRING_ID Id) { return std::u16string(LookupHiiString(Owner->Handle(), Id)->View()); }

  // Declared before the owners, which work on these bytes, and so destroyed after them.
  Settings Stored, SecondStored;
  std::optional<FormOwner> Owner, Second;
  FormPilot Form{*this};
};

TEST_F(FormBrowser, EditsAndSavesEveryKindOfQuestion) {
  Show(First(Ifr::Subtitle(Say(u"Heading"), Box()), Ifr::Text(Say(u"Version"), 0, Say(u"1.0")), Number(), Colour(),
             Ifr::OrderedList(Ask(kOrder, u"Order", offsetof(Settings, Order)), 3, 0, Ifr::Option(Say(u"A"), UINT16{1}),
                              Ifr::Option(Say(u"B"), UINT16{2}), Ifr::Option(Say(u"C"), UINT16{3})),
             Ifr::String(Ask(kName, u"Name", offsetof(Settings, Name)), 1, 5), Secret(),
             Ifr::Date(Ask(kDate, u"Date", offsetof(Settings, Date))),
             Ifr::Time(Ask(kTime, u"Time", offsetof(Settings, Time)))));
  EXPECT_EQ(Form.Title(), "First");
  EXPECT_FALSE(Form.IsChanged());

  // Order moves A down twice, giving B, C, A. Name loses its last letter and takes xyz, and the
  // fifth character is the limit, so "!" is dropped. The password is typed twice and never shown.
  // Date moves to the year and adds two; 2026 has no 29 February, and the day becomes 1. The hour
  // wraps from 23 to 0.
  const struct {
    const char *Label, *Before;
    std::string Keys;
    const char* After;
  } Cases[] = {
      {"Box", "[ ]", " ", "[X]"},
      {"Version", "1.0", "\n", "1.0"},
      {"Number", "[7]", "\n258\n", "[258]"},
      {"Colour", "<Red>", "\n" + Key::Down + "\n", "<Blue>"},
      {"Order", "<A>", "\n--\n", "<B>"},
      {"Name", "old", "\n\bxyz!\n", "olxyz"},
      {"Secret", "", "\nabc\nabc\n", ""},
      {"Date", "[02/29/2024]", Key::Right + Key::Right + "++", "[02/01/2026]"},
      {"Time", "[23:59:00]", "+", "[00:59:00]"},
  };
  for (const auto& [Label, Before, Keys, After] : Cases) {
    Form.Highlight(Label);
    EXPECT_EQ(Form.Value(Label), Before);
    Type(Keys);
    EXPECT_EQ(Form.Value(Label), After);
    EXPECT_TRUE(Form.HighlightedRow().starts_with(Label)) << Label;
  }
  EXPECT_TRUE(Form.IsChanged());
  const Settings Untouched;
  // A fresh Settings equals the initial Stored, so this shows that no edit has reached the owner
  // before saving.
  EXPECT_TRUE(SameBytes(BytesOf(Stored), BytesOf(Untouched)));

  Form.Save();
  const Settings Expected{TRUE, FALSE, 258, 0x10000, {2, 3, 1}, u"olxyz", u"abc", {2026, 2, 1}, {0, 59, 0}};
  EXPECT_EQ(Ifr::Join(Stored), Ifr::Join(Expected));
  EXPECT_FALSE(Form.IsChanged());
  Form.Back();
  EXPECT_EQ(ExitStatus(), EFI_SUCCESS);
}

TEST_F(FormBrowser, ConditionsFollowTheEditedValues) {
  // Operands come before their operator: the value of Number, then 7, then the comparison, which
  // reads Number > 7.
  const Ifr::Condition Large{Ifr::Join(Ifr::Opcode(EFI_IFR_QUESTION_REF1{.QuestionId = kNumber}),
                                       Ifr::Opcode(EFI_IFR_UINT8{.Value = 7}), Ifr::Bare(EFI_IFR_GREATER_THAN_OP))};
  Show(First(Box(), Number(),
             Ifr::SuppressIf(!Ifr::Equals(kBox, TRUE) || Ifr::Equals(kNumber, 9), Ifr::GrayOutIf(Large, Other()))));
  // Other is shown only while Box is ticked and Number is not 9, and is greyed out above 7. So 7
  // allows it to be highlighted, 8 shows it without letting the highlight reach it, and 9 hides
  // it.
  EXPECT_FALSE(Form.Shows("Other"));
  Form.Select("Box");
  Form.Highlight("Other");
  Form.EnterNumber("Number", "8");
  EXPECT_TRUE(Form.Shows("Other"));
  EXPECT_THROW(Form.Highlight("Other"), std::runtime_error);
  Form.EnterNumber("Number", "9");
  EXPECT_FALSE(Form.Shows("Other"));
}

TEST_F(FormBrowser, CallsBackInOrder) {
  // Act is hidden for good, yet it gets its open and retrieve calls like a visible question.
  Show(First(Ifr::SuppressIf(Ifr::kAlways, Act()), Go(2, kCalls)), Inner(Box(kCalls), Other()));
  EXPECT_EQ(Owner->TakeHistory(), "extract, open 11, open 10, retrieve 11, retrieve 10");
  Form.Select("Go");
  // The question is asked before its form closes. On the inner form only Box calls back.
  EXPECT_EQ(Owner->TakeHistory(), "changing 10, close 11, close 10, open 1, retrieve 1");
  Form.Save();
  // Without edits, saving reads the settings again but routes nothing.
  EXPECT_EQ(Owner->TakeHistory(), "extract");
  Form.Select("Other");
  Form.Select("Box");
  Form.Save();
  // Selecting Other leaves no trace, as it lacks the callback flag. The submitted call comes last,
  // after the values were stored and read back.
  EXPECT_EQ(Owner->TakeHistory(), "changing 1, changed 1, route, extract, submitted 1");
  Form.Back();
  EXPECT_EQ(Owner->TakeHistory(), "close 1, open 11, open 10, retrieve 11, retrieve 10");
}

TEST_F(FormBrowser, TheOwnerMayAlterOrRefuseAChange) {
  On(EFI_BROWSER_ACTION_CHANGING, kNumber, [](const Call& Made) {
    // During CHANGING the browser still holds the old value; during CHANGED, below, it already
    // holds the new one.
    EXPECT_NE(Fetch().Number, Made.Value.u16);
    Made.Value.u16 = std::min<UINT16>(Made.Value.u16, 100);
    return Made.Value.u16 == 1 ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
  });
  On(EFI_BROWSER_ACTION_CHANGED, kNumber, [](const Call& Made) {
    EXPECT_EQ(Fetch().Number, Made.Value.u16);
    Made.Request = Made.Value.u16 == 2 ? EFI_BROWSER_ACTION_REQUEST_SUBMIT : EFI_BROWSER_ACTION_REQUEST_NONE;
    return Made.Value.u16 == 2 ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
  });
  Show(First(Number(kCalls)));
  // 1 is refused by CHANGING. 2 passes that but is refused by CHANGED, and the old 7 returns even
  // though the same call asked for a submit. 500 is cut to 100 and accepted.
  for (const auto& [Typed, Shown] : {std::pair("1", "[7]"), {"2", "[7]"}, {"500", "[100]"}}) {
    Form.EnterNumber("Number", Typed);
    EXPECT_EQ(Form.Value("Number"), Shown) << Typed;
  }
}

TEST_F(FormBrowser, GrantsActionRequests) {
  // Box is on the first form and Other on the inner one; both are ticked before the request.
  const struct {
    EFI_BROWSER_ACTION_REQUEST Request;
    const char* Title;  // empty: the browser has returned
    // Saved is what Stored.Other must be afterwards. OtherTicked is looked at only while the
    // browser runs, so rows in which it has returned leave it out.
    bool Saved, OtherTicked;
  } Cases[] = {
      {EFI_BROWSER_ACTION_REQUEST_NONE, "Inner", false, true},
      {EFI_BROWSER_ACTION_REQUEST_RESET, "", false},
      {EFI_BROWSER_ACTION_REQUEST_SUBMIT, "", true},
      {EFI_BROWSER_ACTION_REQUEST_EXIT, "", false},
      {EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT, "First", true, true},
      {EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT, "First", false, false},
      {EFI_BROWSER_ACTION_REQUEST_FORM_APPLY, "Inner", true, true},
      {EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD, "Inner", false, false},
  };
  for (const auto& [Request, Title, Saved, OtherTicked] : Cases) {
    SCOPED_TRACE(Request);
    // An earlier round may have saved, so each starts from fresh settings.
    Stored = {};
    RequestOnAct(Request);
    Show(First(Box(), Go(2)), Inner(Other(), Act()));
    for (const char* Label : {"Box", "Go", "Other", "Act"})
      Form.Select(Label);
    EXPECT_EQ(Form.Title(), Title);
    EXPECT_EQ(Stored.Other, Saved);
    if (IsRunning()) {
      EXPECT_EQ(Fetch().Other, OtherTicked);
      // Requests for a form act on the inner form alone, so the edit on the first one is still
      // there in every case that keeps the browser open.
      EXPECT_TRUE(Fetch().Box);
    }
    Form.Leave();
    // Only a reset request is passed on to whoever sent the form.
    EXPECT_EQ(Form.Request() == EFI_BROWSER_ACTION_REQUEST_RESET, Request == EFI_BROWSER_ACTION_REQUEST_RESET);
  }
}

TEST_F(FormBrowser, AsksBeforeChangesAreLeftBehindAndReportsANeededReset) {
  // An owner that keeps a copy of the edited values.
  bool Copy = false;
  Owner->OnCallback = [&](const Call&) {
    Copy = Fetch().Box;
    return EFI_SUCCESS;
  };
  // Discarding comes first: it leaves Stored and the reset mark unchanged, so the second round
  // starts from the same state.
  for (const bool Keep : {false, true}) {
    Show(First(Box(kCalls | EFI_IFR_FLAG_RESET_REQUIRED)));
    Form.Select("Box");
    Type(Key::Esc);
    EXPECT_TRUE(Form.Shows("Save Changes and exit?"));
    // Esc at the question takes it back and keeps the edit.
    Type(Key::Esc);
    EXPECT_EQ(Form.Value("Box"), "[X]");
    // An edit alone needs no reset; only saving it does.
    EXPECT_FALSE(Find<BrowserExtensionProtocol>()->IsResetRequired());
    Type(Key::Esc + (Keep ? "y" : "n"));
    EXPECT_EQ(ExitStatus(), EFI_SUCCESS);
    EXPECT_EQ(Stored.Box, Keep);
    // After a discard the owner has to be called again with the old value, or its copy would stay
    // ticked.
    EXPECT_EQ(Copy, Keep);
    EXPECT_EQ(Find<BrowserExtensionProtocol>()->IsResetRequired(), Keep);
    EXPECT_EQ(Form.Request(), Keep ? EFI_BROWSER_ACTION_REQUEST_RESET : EFI_BROWSER_ACTION_REQUEST_NONE);
  }
}

TEST_F(FormBrowser, KeepsTheEditsWhenSavingFails) {
  // Stays in force for the whole test, so both attempts to save fail.
  Owner->BeforeStoring = [] { return EFI_DEVICE_ERROR; };
  RequestOnAct(EFI_BROWSER_ACTION_REQUEST_SUBMIT);
  Show(First(Box(), Act()));
  Form.Select("Box");
  Form.Select("Act");
  EXPECT_TRUE(Form.Shows("Failed to Save"));
  // The answer g goes back to the form with its edits, and the d below discards them.
  Type("g");
  EXPECT_EQ(Form.Value("Box"), "[X]");
  Form.Save();
  Type("d");
  EXPECT_EQ(Form.Value("Box"), "[ ]");
}

TEST_F(FormBrowser, ShowsWhatTheOwnerMadeOfTheSavedValues) {
  // The owner changes its settings after the browser has written them, so the browser must read
  // them back to show the truth.
  Owner->AfterStoring = [&] { Stored.Box = FALSE; };
  Show(First(Box()));
  Form.Select("Box");
  Form.Save();
  EXPECT_EQ(Form.Value("Box"), "[ ]");
  EXPECT_FALSE(Form.IsChanged());
}

TEST_F(FormBrowser, NeverSavesOverSettingsThatItCouldNotRead) {
  // With no settings read, the questions cannot be reached. Colour has a default that could be
  // loaded, yet saving must not send anything to the owner.
  Owner->BeforeExtracting = [] { return EFI_DEVICE_ERROR; };
  Show(First(Box(), Colour(), Act()));
  EXPECT_THROW(Form.Highlight("Box"), std::runtime_error);
  Form.LoadDefaults();
  Form.Save();
  EXPECT_EQ(Owner->TakeHistory().find("route"), std::string::npos);
}

TEST_F(FormBrowser, LoadsDefaultsIntoEveryForm) {
  Stored.Box = TRUE;
  Show(First(Box(kCalls), Ifr::String(Ask(kName, u"Name", offsetof(Settings, Name)), 0, 5)),
       Inner(Number(0, Ifr::Default(UINT16{300})), Colour()));
  // Drops the calls made on opening, so that the next history holds only those for the defaults.
  Owner->TakeHistory();
  Form.LoadDefaults();
  // The owner is first asked for a default and then told of the change, as if a user had made it.
  EXPECT_EQ(Owner->TakeHistory(), "default 1, changing 1, changed 1");
  EXPECT_TRUE(Stored.Box);
  Form.Save();
  // Number and Colour take their defaults although the inner form was never opened. Box has none
  // and is unticked, while Name has none and keeps its text.
  EXPECT_EQ(Ifr::Join(Stored), Ifr::Join(Settings{.Number = 300, .Colour = 0x10000}));
}

TEST_F(FormBrowser, ChecksValues) {
  Show(First(Go(2), Box()), Inner(Number(0, Ifr::InconsistentIf(Ifr::Equals(kNumber, 1), Say(u"Not one")),
                                         Ifr::WarningIf(Ifr::Equals(kNumber, 2), Say(u"Two is odd")),
                                         Ifr::NoSubmitIf(Ifr::Equals(kNumber, 2), Say(u"Not two")))));
  Form.Select("Go");
  // An inconsistent value is refused and 7 returns, while a warning only informs and 2 stays.
  for (const auto& [Typed, Message, Shown] : {std::tuple("1", "Not one", "[7]"), {"2", "Two is odd", "[2]"}}) {
    Form.EnterNumber("Number", Typed);
    EXPECT_TRUE(Form.Shows(Message));
    Type("\n");
    EXPECT_EQ(Form.Value("Number"), Shown);
  }
  // Saving from the other form still meets the condition on Number. The message leads back to the
  // form with that question, and nothing is stored.
  Form.Back();
  Form.Save();
  Type("c");
  EXPECT_TRUE(Form.Shows("Not two"));
  Type("\n");
  EXPECT_EQ(Form.Title(), "Inner");
  EXPECT_EQ(Stored.Number, 7);
}

TEST_F(FormBrowser, ARepairThatIsRefusedDoesNotTrapTheUser) {
  // 5 matches neither option, so the browser reports a mismatch on opening. The owner then denies
  // the change that would repair it, and the rest of the form must still work.
  Stored.Colour = 5;
  On(EFI_BROWSER_ACTION_CHANGING, kColour, [](const Call&) { return EFI_ACCESS_DENIED; });
  Show(First(Colour(kCalls), Box()));
  EXPECT_TRUE(Form.Shows("Question value mismatch"));
  Type("\n");
  Form.Select("Box");
  EXPECT_EQ(Form.Value("Box"), "[X]");
}

TEST_F(FormBrowser, AStoredPasswordGuardsItsSuccessor) {
  Stored = {.Secret = u"first"};
  Show(First(Secret()));
  // One character too few and one too many, so a comparison of only the common part would be
  // noticed.
  for (const char* Wrong : {"firs\n", "firstx\n"}) {
    Type(Key::Enter + Wrong);
    EXPECT_TRUE(Form.Shows("Incorrect password"));
    Type("\n");
  }
  Type("\nfirst\nnew\nnew\n");
  Form.Save();
  // The whole structure is compared, so the tail of the old password counts too: "new" written
  // over "first" without clearing would leave the final t behind its terminator.
  EXPECT_EQ(Ifr::Join(Stored), Ifr::Join(Settings{.Secret = u"new"}));
}

TEST_F(FormBrowser, HandsAPasswordToItsOwnerAndLeavesNoneInTheDatabase) {
  std::u16string Passed, InStore;
  On(EFI_BROWSER_ACTION_CHANGING, kSecret, [](const Call&) { return EFI_SUCCESS; });
  On(EFI_BROWSER_ACTION_CHANGED, kSecret, [&](const Call& Made) {
    // The value is a string ID, so the text has to be read while the callback runs.
    Passed = TextOf(Made.Value.string);
    InStore = Fetch().Secret;
    return EFI_SUCCESS;
  });
  Show(First(Secret(kCalls)));
  for (const auto& [Typed, Wide] : {std::pair("hunter", TextView(u"hunter")), {"zq", u"zq"}}) {
    Form.EnterPassword("Secret", Typed);
    EXPECT_EQ(Passed, Wide);
    EXPECT_EQ(InStore, Wide);
    // Searches every byte of the owner's exported packages, not just the string that was used.
    const Buffer All = ExportPackageList(Owner->Handle()).value();
    const ConstByteSpan Sought = BytesOfElements(Wide);
    EXPECT_EQ(std::search(All.begin(), All.end(), Sought.begin(), Sought.end()), All.end());
  }
}

// Passwords reach their owner as strings of its package, which is rewritten many times over.
TEST_F(FormBrowser, NoPasswordIsLeftInFreedMemory) {
  On(EFI_BROWSER_ACTION_CHANGING, kSecret, [](const Call&) { return EFI_SUCCESS; });
  // Static, because the replacement below must be a plain function without captures. Both are set
  // again at the start, since they outlast the test.
  static decltype(gBS->FreePool) Free;
  static int Left;
  Free = gBS->FreePool;
  Left = 0;
  // Looks at each block just before it is freed, over the full size that the allocator gave it,
  // which may exceed what was asked for. The original service comes back when Watched goes out of
  // scope.
  const ScopedValue Watched(gBS->FreePool, [](void* Block) {
    const TextView Content(static_cast<CHAR16*>(Block), malloc_usable_size(Block) / sizeof(CHAR16));
    Left += Content.contains(u"hunter");
    return Free(Block);
  });
  Show(First(Secret(kCalls)));
  // The short password replaces the long one each time, so old text has many chances to remain in
  // a discarded block.
  for (int Round = 0; Round < 50; ++Round) {
    Form.EnterPassword("Secret", "hunter");
    Form.EnterPassword("Secret", "zq");
  }
  EXPECT_EQ(Left, 0);
}

TEST_F(FormBrowser, QuestionsWithoutAStoreLiveOnTheirCallbacks) {
  UINT8 Ticks = 0;
  std::u16string Typed;
  On(EFI_BROWSER_ACTION_RETRIEVE, kNumber, [&](const Call& Made) {
    // The value comes from this call alone: 1 on opening, then one more at each refresh. Five
    // seconds at an interval of 2 bring two refreshes, hence 3.
    Made.Value.u8 = ++Ticks;
    return EFI_SUCCESS;
  });
  On(EFI_BROWSER_ACTION_CHANGED, kName, [&](const Call& Made) {
    Typed = TextOf(Made.Value.string);
    // Replaces what lies between the labels with nothing, so the form is updated while its own
    // callback runs. The typed name has no store to be read back from and must survive that.
    return UpdateFormBetweenLabels(Owner->Handle(), nullptr, 1, [] {
      OpcodeStream Empty;
      Empty.AppendLabelOpcode(1);
      return Empty;
    }());
  });
  Show(First(Ifr::Numeric<UINT8>({.Id = kNumber, .Prompt = Say(u"Ticks"), .Flags = kCalls}, {},
                                 Ifr::Opcode(EFI_IFR_REFRESH{.RefreshInterval = 2})),
             Ifr::String({.Id = kName, .Prompt = Say(u"Name"), .Flags = kCalls}, 0, 9), Ifr::Label(1),
             Ifr::Label(kEndLabel)));
  EXPECT_EQ(Form.Value("Ticks"), "[1]");
  RunFor(5s);
  EXPECT_EQ(Form.Value("Ticks"), "[3]");
  Form.EnterText("Name", "file");
  EXPECT_EQ(Typed, u"file");
  EXPECT_EQ(Form.Value("Name"), "file");
  // Values without a store have nothing to save, so they do not count as changes.
  EXPECT_FALSE(Form.IsChanged());
}

TEST_F(FormBrowser, FollowsUpdatesOfTheFormAndKeepsEditsAndHighlight) {
  // Replaces the content between label Id and the end label. The stream must begin with that same
  // label.
  const auto Fill = [&](EFI_FORM_ID Id, TextView Line) {
    OpcodeStream Content;
    Content.AppendLabelOpcode(Id);
    Content.AppendSubtitleOpcode(Say(Line));
    Content.AppendSubtitleOpcode(Say(Line));
    return UpdateFormBetweenLabels(Owner->Handle(), nullptr, Id, Content);
  };
  // Runs before the first form is drawn, and the next handler before the inner form is entered, so
  // both texts are there at first sight.
  On(EFI_BROWSER_ACTION_FORM_OPEN, kGo, [&](const Call&) { return Fill(1, u"Filled on opening"); });
  On(EFI_BROWSER_ACTION_CHANGING, kGo, [&](const Call&) { return Fill(2, u"Filled on the way"); });
  Show(First(Ifr::Label(1), Ifr::Label(kEndLabel), Go(2, kCalls)),
       Inner(Ifr::Label(2), Ifr::Label(kEndLabel), Box(), Other()));
  EXPECT_TRUE(Form.Shows("Filled on opening"));
  Form.Select("Go");
  EXPECT_TRUE(Form.Shows("Filled on the way"));
  Form.Select("Other");

  // This update comes from outside any callback, so the browser needs a turn before it can show
  // it.
  ASSERT_SUCCESS(Fill(2, u"Filled while shown"));
  RunFor(1s);
  EXPECT_TRUE(Form.Shows("Filled while shown"));
  EXPECT_TRUE(Form.HighlightedRow().starts_with("Other"));
  EXPECT_EQ(Form.Value("Other"), "[X]");

  // With its forms withdrawn, the browser ends by itself.
  Owner->Withdraw();
  EXPECT_EQ(Finish(), EFI_SUCCESS);
}

TEST_F(FormBrowser, DataPushedOnTheWayToAFormIsNoEdit) {
  // Pushed before the inner form opens, 20 counts as the value it starts with. The 30 pushed
  // later, from a question on the open form, counts as an edit.
  On(EFI_BROWSER_ACTION_CHANGING, kGo, [](const Call&) { return PushNumber(20); });
  On(EFI_BROWSER_ACTION_CHANGED, kAct, [](const Call&) { return PushNumber(30); });
  Show(First(Go(2, kCalls)), Inner(Number(), Act()));
  Form.Select("Go");
  EXPECT_EQ(Form.Value("Number"), "[20]");
  EXPECT_FALSE(Form.IsChanged());
  Form.Select("Act");
  EXPECT_EQ(Form.Value("Number"), "[30]");
  EXPECT_TRUE(Form.IsChanged());
  EXPECT_EQ(StatusOf(ExchangeBrowserResults(FormOwner::kGuid, u"Unknown")), EFI_NOT_FOUND);
}

TEST_F(FormBrowser, GotosLeadToFormsAndToTheFormSetOfADevice) {
  // Both owners use the same form set GUID, so only the device path tells them apart.
  Second.emplace(BytesOf(SecondStored), 1);
  Second->Publish(Ifr::Form(5, Second->Say(u"Second"),
                            Ifr::Checkbox({.Id = 1, .Prompt = Second->Say(u"Box"), .Store = FormOwner::kStore})));
  const auto Outside = [&](TextView Label, TextView Path) {
    return Ifr::Opcode(
        EFI_IFR_REF4{.Question = {{Say(Label)}}, .FormSetId = FormOwner::kGuid, .DevicePath = Say(Path)});
  };
  // Three links that cannot be followed: a device that does not exist, a path that does not parse,
  // and a form number that is not there. Each must leave the highlight where it was.
  Show(First(Box(), Go(2), Outside(u"Device", u"Ctrl(0x1)"), Outside(u"Gone", u"Ctrl(0x2)"),
             Outside(u"Garbled", u"Ctrl(x)"), Ifr::Goto({.Prompt = Say(u"Nowhere")}, 9)),
       Inner(Go(1)));
  for (const auto& [Label, Message] :
       {std::pair("Gone", "Form not found"), {"Garbled", "device path fail"}, {"Nowhere", "Form not found"}}) {
    Form.Select(Label);
    EXPECT_TRUE(Form.Shows(Message)) << Label;
    Type("\n");
    EXPECT_TRUE(Form.HighlightedRow().starts_with(Label));
  }

  Form.Select("Box");
  Form.Select("Device");
  EXPECT_EQ(Form.Title(), "Second");
  Form.Select("Box");
  // Saves the second form set only. The tick made earlier in the first is still an unsaved edit on
  // return.
  Type(Key::Esc + "y");
  EXPECT_TRUE(SecondStored.Box);
  EXPECT_FALSE(Stored.Box);
  EXPECT_EQ(Form.Value("Box"), "[X]");

  // The first Go enters the inner form and the second leads back to the first one. A single Esc
  // then offers to leave, so returning by a link does not add to the way back.
  Form.Select("Go");
  Form.Select("Go");
  Type(Key::Esc + "n");
  EXPECT_FALSE(IsRunning());
}

TEST_F(FormBrowser, ACallbackMaySendAFormOfTheSameFormSet) {
  On(EFI_BROWSER_ACTION_CHANGING, kGo, [&](const Call&) {
    auto* const Browser = Find<EFI_FORM_BROWSER2_PROTOCOL>();
    const EFI_HII_HANDLE Handle = Owner->Handle();
    // A form that does not exist is refused at once, and the browser stays fit to open the right
    // one.
    EXPECT_EQ(Browser->SendForm(Browser, &Handle, 1, &FormOwner::kGuid, 9, nullptr, nullptr), EFI_NOT_FOUND);
    // Opens the inner form from within the callback.
    return Browser->SendForm(Browser, &Handle, 1, &FormOwner::kGuid, 2, nullptr, nullptr);
  });
  RequestOnAct(EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT);
  Show(First(Box(), Go(1, kCalls)), Inner(Number(), Act()));
  Form.Select("Box");
  Form.Select("Go");
  Form.EnterNumber("Number", "42");
  Form.Select("Act");
  EXPECT_EQ(Form.Title(), "First");
  // Leaving the inner form saves Number alone; the tick in Box waits for the save below.
  EXPECT_EQ(Ifr::Join(Stored), Ifr::Join(Settings{.Number = 42}));
  Form.Save();
  EXPECT_EQ(Ifr::Join(Stored), Ifr::Join(Settings{.Box = TRUE, .Number = 42}));
}

TEST_F(FormBrowser, SurvivesThePoolRunningOutAtAnyPoint) {
  Owner->Publish(Ifr::Join(First(Box(kCalls), Go(2)), Inner(Number())));
  // Ticks Box, moves to Go and enters the inner form, sets Number to 5, then saves with F10 and
  // confirms.
  const std::string Keys = " " + Key::Down + "\n\n5\n" + Key::F10 + "y";
  const auto Work = [&] {
    Stored = {};
    Form.Send(Owner->Handle());
    if (IsRunning())
      Type(Keys);
  };
  // A run without failures counts the allocations, and then each of them is made to fail in turn.
  const UINT64 Before = AllocationCount();
  Work();
  const UINT64 Needed = AllocationCount() - Before;
  // Proves that the keys got as far as saving; otherwise the count would cover only part of the
  // work.
  ASSERT_EQ(Stored.Number, 5);
  for (UINT64 Nth = 1; Nth <= Needed; ++Nth) {
    // Ends the previous round before the next failure is armed, so that leaving cannot use it up.
    Form.Leave();
    FailAllocation(Nth);
    Work();
    FailAllocation(0);
    if (IsRunning())
      Type("d");  // in case the saving failed
    // Whether Box and Number were saved depends on where the failure fell, but Colour, which no
    // form shows, must never change.
    EXPECT_EQ(Stored.Colour, 1U) << Nth;
  }
}

}  // namespace
