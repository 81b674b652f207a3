// The dialogs: those that edit values, those that report the browser's status, and pop-ups.
#include <malloc.h>

#include "tests/formwright/EngineTest.h"
#include "uefi/protocol/HiiPopup.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

using Bytes = std::vector<UINT8>;

// The tests set up a question, play keys with Show and Type, and then read the screen through
// Coloured, Place and Shows, or the answer through Input. Show starts again from the question's
// CurrentValue, which an earlier answer has not changed unless the test writes it back.
struct Dialogs : EngineTest {
  // Leaves one numeric question on the form, so that keys reach it without moving the highlight
  // first. The limits are the minimum, the maximum, the step and the display flags.
  template <class Number>
  void OnlyNumeric(Ifr::Limits<Number> Range, Number Value) {
    ClearForm();
    // The cast to the unsigned type of the same width keeps the sign from spreading: an INT8 of -1
    // is stored as 0xFF, not as sixty-four set bits.
    Add(Ifr::Numeric(Asking("Number"), Range)).CurrentValue.Value.u64 = std::make_unsigned_t<Number>(Value);
  }

  // The number that the keys leave, if they end the form.
  std::optional<UINT64> NumberAfter(const std::string& Keys) {
    Show(Keys);
    // No number means that the form is still waiting, for instance because the entry was refused.
    // The plus makes a temporary, since the constructor of optional would otherwise bind a
    // reference to the union's field.
    return IsRunning() ? std::nullopt : std::optional<UINT64>(+Input.InputValue.Value.u64);
  }

  // Needs a Buffer that is not null; where a form may end without one, as in the password cases,
  // the test looks at the pointer first.
  std::string InputText() const { return ToUtf8(reinterpret_cast<const CHAR16*>(Input.InputValue.Buffer)); }

  void Popup(EFI_HII_POPUP_STYLE Style, EFI_HII_POPUP_TYPE Kind, const std::string& Message) {
    // The string is registered once, as the lambda is made, and its identifier is carried by
    // value. The answer arrives through the pointer to Selection, so it may be read only after a
    // key has closed the popup.
    Start([=, this, Id = String(Message)] {
      return Find<EFI_HII_POPUP_PROTOCOL>()->CreatePopup(nullptr, Style, Kind, Form.HiiHandle, Id, &Selection);
    });
  }

  // Not cleared between popups: successive popups in a test should expect different answers, or
  // the old one could pass for the new.
  EFI_HII_POPUP_SELECTION Selection{};
};

TEST_F(Dialogs, SignedNumber) {
  OnlyNumeric<INT8>({-128, 100, 30, EFI_IFR_DISPLAY_INT_DEC}, -1);
  Show();
  EXPECT_EQ(Coloured(), "[-1]");
  // Enter opens the field, the second minus is passed over, and the 9 is refused because -129 lies
  // below -128. What stays is -12 with the error mark, until the 8 makes a valid -128.
  Type("\n--129");
  EXPECT_EQ(Coloured(), "[-12 ]");
  EXPECT_EQ(Place("!!"), "26,24 0C");
  Type("8");
  EXPECT_FALSE(Shows("!!"));
  Type("\n");
  EXPECT_EQ(Input.InputValue.Value.u64, 0x80);
  // Two backspaces take away the 5 and the minus sign as well, and the letter is ignored, which
  // leaves 7.
  EXPECT_EQ(NumberAfter("\n-5\b\b+7a" + Key::Right + Key::Down), 7);
  // Stepping by 30 from -1 gives 29, 59 and 89, and then stops at the maximum of 100 instead of
  // 119. A fifth step, from the maximum itself, wraps to the minimum.
  EXPECT_EQ(NumberAfter("++++\n"), 100);
  EXPECT_EQ(NumberAfter("+++++\n"), 0x80);
  // While stepping, digits and backspace do nothing and Right steps upward: -31, then -1, then 29.
  // Up ends the entry and keeps the number.
  EXPECT_EQ(NumberAfter("-9\b" + Key::Right + Key::Right + Key::Up), 29);
  EXPECT_EQ(NumberAfter("------\n"), 100);

  // Zero as the maximum is a real limit when the minimum is negative, so a step up from 0 wraps to
  // -9, which is 0xFFF7 in sixteen bits.
  OnlyNumeric<INT16>({-9, 0, 1, EFI_IFR_DISPLAY_INT_DEC}, 0);
  EXPECT_EQ(NumberAfter("\n0\n"), 0);
  EXPECT_EQ(NumberAfter("+\n"), 0xFFF7);
}

TEST_F(Dialogs, UnsignedNumber) {
  // Minimum and maximum are both zero here, and the whole range of the type is allowed.
  OnlyNumeric<UINT64>({.Step = 7}, MAX_UINT64 - 1);
  Show();
  EXPECT_EQ(Coloured(), "[18446744073709551614]");
  EXPECT_EQ(NumberAfter("\n18446744073709551615\n"), MAX_UINT64);
  // The last digit would overflow sixty-four bits, so it is dropped and the nineteen digits before
  // it remain.
  EXPECT_EQ(NumberAfter("\n18446744073709551616\n"), 1844674407370955161);
  // Adding 7 would pass the top of the type; the step must stop at the largest value and not wrap
  // through the overflow.
  EXPECT_EQ(NumberAfter("+\n"), MAX_UINT64);

  OnlyNumeric<UINT16>({0x10, 0xFFF0, 0, EFI_IFR_DISPLAY_UINT_HEX}, 0xAB);
  // With a step of zero the plus key changes nothing.
  Show("+");
  EXPECT_EQ(Coloured(), "[AB]");
  // The g and the minus are no hexadecimal digits. The leading zero takes up one of the four
  // places, so the 1 no longer fits and 0xABC is the result.
  EXPECT_EQ(NumberAfter("\n0aBg-c1\n"), 0xABC);
  // 0xF is below the minimum of 0x10. That shows only when Enter is struck, since more digits
  // could still have made it valid; the form stays open and Esc brings the old value back.
  EXPECT_EQ(NumberAfter("\nf\n"), std::nullopt);
  EXPECT_TRUE(Shows("!!"));
  Type(Key::Esc);
  EXPECT_EQ(Coloured(), "[AB]");
}

TEST_F(Dialogs, DatesAndTimes) {
  auto& Date = Add(Ifr::Date(Asking("Date")));
  auto& Time = Add(Ifr::Time(Asking("Time"), QF_TIME_SECOND_SUPPRESS));
  Time.CurrentValue.Value.time = {23, 0, 5};
  const std::string Year = Key::Right + Key::Right;
  // The highlight starts on the month; one Right leads to the day and two lead to the year.
  const struct {
    EFI_HII_DATE From;
    std::string Keys, To;
  } Cases[] = {
      {{2023, 1, 31}, "+", "2023-2-28"},
      {{2024, 2, 29}, Year + "+", "2025-2-1"},
      {{2000, 3, 31}, "-", "2000-2-29"},
      {{1900, 2, 28}, Key::Right + "+", "1900-2-1"},
      {{2023, 1, 31}, "\n131\n", "2023-11-30"},
      {{2023, 4, 1}, Key::Right + "\n310\n", "2023-4-30"},
      {{2023, 4, 1}, Year + "\n19999\n", "1999-4-1"},
      {{0xFF, 0xFF, 0xFF}, "-", "255-12-31"},
  };
  // A changed month cuts the day to that month's length, so January 31 becomes February 28, while
  // a year that loses its leap day sends the 29th to the 1st. Digits that would leave the range
  // are skipped: typing 131 as a month refuses the 3 and gives 11.
  for (const auto& [From, Keys, To] : Cases) {
    Date.CurrentValue.Value.date = From;
    Show(Keys);
    const EFI_HII_DATE New = Input.InputValue.Value.date;
    EXPECT_EQ(Printed("%d-%d-%d", +New.Year, +New.Month, +New.Day), To);
  }
  Show("v+");
  // The backslashes break up the question marks, because two of them before a slash form a
  // trigraph in older C++.
  EXPECT_TRUE(Shows("[?\?/?\?/???\?]") && Shows("[23:00:  ]"));
  // The bytes are hour, minute and second from the lowest up. Hour 23 wraps to 0, and the
  // suppressed second keeps its 5.
  EXPECT_EQ(Input.InputValue.Value.u32, 0x05'00'00);
  Show("v" + Key::Right + "-");
  // The minute wraps from 0 to 59 (0x3B) without borrowing from the hour, which stays at 23
  // (0x17).
  EXPECT_EQ(Input.InputValue.Value.u32, 0x05'3B'17);
}

TEST_F(Dialogs, StringIsEditedAtTheCursor) {
  auto& Name = Add(Ifr::String(Asking("Name"), 4, 6));
  SetBuffer(Name, EFI_IFR_TYPE_STRING, Bytes(12));
  Show();
  EXPECT_EQ(Coloured(), "_");
  Type("\nabc");
  EXPECT_EQ(Place("│Please type in your data│"), "27,9 17");
  EXPECT_EQ(Place("abc"), "28,10 70");
  EXPECT_EQ(Term().Cursor(), ScreenPosition(31, 10));
  EXPECT_TRUE(Term().CursorVisible());
  // Three characters are fewer than the minimum of four, so Enter brings a message. The Enter
  // after it leads back to the form with the text still empty.
  Type("\n");
  EXPECT_TRUE(Shows("Please enter enough characters"));
  Type("\n");
  EXPECT_EQ(Coloured(), "_");
  EXPECT_FALSE(Term().CursorVisible());

  // The g exceeds the six places, and Right and Delete do nothing at the end. Three Lefts put the
  // cursor behind the c, backspace and Delete remove c and d, and X and Y fill the gap; Z finds no
  // room.
  Type("\n\babcdefg" + Key::Right + Key::Delete + Times(3, Key::Left) + "\b" + Key::Delete + Key::F1 + "XYZ\n");
  EXPECT_EQ(InputText(), "abXYef");
  // The text is handed over twice, in the buffer and as a new string in the form's package list.
  EXPECT_EQ(LookupHiiString(Form.HiiHandle, Input.InputValue.Value.string)->View(), u"abXYef");

  // The buffer may be longer or shorter than the text.
  Bytes Roomy(1000);
  // One byte is enough for the letter, as the zero bytes after it complete the 16-bit character
  // and end the text.
  Roomy[0] = 'o';
  SetBuffer(Name, EFI_IFR_TYPE_STRING, Roomy);
  Show("\nnce\n");
  EXPECT_EQ(InputText(), "once");
  EXPECT_EQ(InputBytes().size(), 1000);
  // Four bytes hold two characters, so the buffer's size cuts the text even though the question
  // allows six.
  SetBuffer(Name, EFI_IFR_TYPE_STRING, Bytes(4));
  Show("\nabcdef\n");
  EXPECT_EQ(InputText(), "ab");
}

TEST_F(Dialogs, LongStringScrollsInItsField) {
  SetBuffer(Add(Ifr::String(Asking("Name"), 0, 200)), EFI_IFR_TYPE_STRING, Bytes(400));
  // A hundred characters do not fit the field: it shows the last 76 and leaves a blank for the
  // cursor. More Lefts than there are characters then stop at the first one.
  Show("\nA" + Times(98, "-") + "Z");
  EXPECT_EQ(Place("│" + Times(75, "-") + "Z │"), "1,10 17");
  Type(Times(120, Key::Left));
  EXPECT_EQ(Place("A--"), "2,10 70");
  EXPECT_EQ(Term().Cursor(), ScreenPosition(2, 10));
}

TEST_F(Dialogs, Passwords) {
  // Static, because CheckPassword is given a lambda without captures. Present is the answer to an
  // empty password, by which the dialog asks whether one is set.
  static EFI_STATUS Present;
  static std::string Checked;
  auto& Password = Add(Ifr::Password(Asking("Password"), 2, 8));
  SetBuffer(Password, EFI_IFR_TYPE_STRING, Bytes(16));
  Password.CheckPassword = [](DisplayFormRecord*, DisplayStatementRecord*, const CHAR16* Given) {
    // A null pointer is recorded as "reset", which tells it apart from the empty text; it is
    // expected where the new password was not confirmed.
    const std::string Text = Given != nullptr ? ToUtf8(Given) : "reset";
    Checked += Text + ";";
    return Text.empty() ? Present : Text == "old" ? EFI_SUCCESS : Text == "bad" ? EFI_NOT_READY : EFI_ABORTED;
  };
  const struct {
    EFI_STATUS Present;
    std::string Keys, Message, Checks, Outcome;
  } Cases[] = {
      {EFI_NOT_AVAILABLE_YET, "", "", ";", "left"},
      {EFI_UNSUPPORTED, "", "no interactieve flag", ";", "left"},
      {EFI_SUCCESS, "new\nnew\n", "", ";", "new"},
      {EFI_SUCCESS, "new\nnow\n", "Passwords are not the same", ";reset;", "stayed"},
      {EFI_SUCCESS, "new\n" + Key::Esc, "", ";reset;", "stayed"},
      {EFI_NOT_READY, Key::Esc, "", ";", "stayed"},
      {EFI_NOT_READY, "bad\n", "Incorrect password", ";bad;", "stayed"},
      {EFI_NOT_READY, "odd\n", "", ";odd;", "left"},
      {EFI_NOT_READY, "old\nnew\nnew\n", "", ";old;", "new"},
  };
  for (const auto& Case : Cases) {
    Present = Case.Present;
    Checked.clear();
    Show("\n" + Case.Keys);
    if (!Case.Message.empty()) {
      EXPECT_TRUE(Shows(Case.Message));
      Type("\n");
    }
    EXPECT_EQ(Checked, Case.Checks);
    // "left" stands for a form that ended without handing over a buffer, and "stayed" for one that
    // is still running.
    EXPECT_EQ(IsRunning() ? "stayed" : Input.InputValue.Buffer ? InputText() : "left", Case.Outcome) << Case.Keys;
    // Unlike an ordinary string, a password gets no string identifier, even when it was accepted.
    EXPECT_EQ(+Input.InputValue.Value.string, 0);
  }
  // Backspace takes the t, and Delete after one Left takes the e, so four asterisks remain. The
  // transcript is searched as well, because a letter echoed and then overwritten would no longer
  // be on the screen.
  Show("\nsecret\b" + Key::Left + Key::Delete);
  EXPECT_TRUE(Shows("│**** "));
  EXPECT_FALSE(Term().Transcript().contains("secr"));
}

TEST_F(Dialogs, NoPasswordIsLeftInFreedMemory) {
  auto& Password = Add(Ifr::Password(Asking("Password"), 0, 20));
  SetBuffer(Password, EFI_IFR_TYPE_STRING, Bytes(40));
  Password.CheckPassword = [](DisplayFormRecord*, DisplayStatementRecord*, const CHAR16* Given) {
    return Given != nullptr && *Given == 0 ? EFI_NOT_READY : EFI_SUCCESS;
  };
  static decltype(gBS->FreePool) Free;
  static int Inspected;
  Free = gBS->FreePool;
  Inspected = 0;
  // The hook looks at a block just before it is released, over its whole usable size, so text
  // beyond the requested length is found too. ScopedValue puts the real FreePool back when the
  // test ends.
  const ScopedValue Watched(gBS->FreePool, [](void* Block) {
    const TextView Content(static_cast<CHAR16*>(Block), malloc_usable_size(Block) / sizeof(CHAR16));
    EXPECT_FALSE(Content.contains(u"secret"));
    ++Inspected;
    return Free(Block);
  });
  // The four ways out are Esc at the old password, Esc at the confirmation, a confirmation that
  // differs, and success.
  for (const std::string& Keys : {"secret" + Key::Esc, "secret\nsecret\nsecret" + Key::Esc,
                                  std::string("secret\nsecret\nsecrets\n\n"), std::string("secret\nsecret\nsecret\n")})
    Show("\n" + Keys);
  EXPECT_EQ(InputText(), "secret");
  // Without this the test would pass even if nothing had gone through the hook.
  EXPECT_GT(Inspected, 0);
}

TEST_F(Dialogs, OneOfListScrolls) {
  auto& Choice = Add(Ifr::OneOf<UINT16>(Asking("Choice")));
  std::vector<std::string> Names;
  for (int Number = 1; Number <= 30; ++Number)
    Names.push_back(Printed("No. %d", Number));
  AddOptions<UINT16>(Choice, Names);
  Choice.CurrentValue.Value.u8 = 20;
  // Fifteen options fit between the borders, and the list is scrolled just far enough for No. 20
  // to be on the last row, with more above and below.
  Show("\n");
  EXPECT_EQ(Place("┌─────▲─────┐"), "33,3 17");
  EXPECT_EQ(Place("└─────▼─────┘"), "33,19 17");
  EXPECT_EQ(Place("No. 20    │"), "35,18 3F");
  Type("+\n");
  EXPECT_EQ(Coloured(), "<No. 20>");
  Type("\n" + Times(12, Key::Down));
  EXPECT_FALSE(Shows("▼"));
  // More Ups than there are options: the list stops at its first entry and does not wrap, so one
  // Down selects the second.
  Type(Times(31, Key::Up));
  EXPECT_FALSE(Shows("▲"));
  Type(Key::Down + "\n");
  EXPECT_EQ(Input.InputValue.Type, EFI_IFR_TYPE_NUM_SIZE_16);
  EXPECT_EQ(+Input.InputValue.Value.u16, 2);

  AddOptions<UINT32>(Choice, {Times(90, "x")});
  Show("\n" + Times(12, Key::Down));
  EXPECT_EQ(Term().Row(18), "│ " + Times(73, "x") + "... │");
}

TEST_F(Dialogs, OrderedListIsArranged) {
  auto& Order = Add(Ifr::OrderedList(Asking("Order"), 2, 0));
  AddOptions<UINT16>(Order, {"One", "Two", "Three"});
  // Three 16-bit values: 3, 1 and a zero that ends the list, so Two is not shown on the form.
  SetBuffer(Order, EFI_IFR_TYPE_BUFFER, Bytes{3, 0, 1, 0, 0, 0});
  // The move before Esc is thrown away, and a plus on the topmost entry has nowhere to go, so the
  // order is unchanged.
  Show("\n-" + Key::Esc + "\n+\n");
  EXPECT_EQ(Coloured(), "<Three><One>");
  Type("\n--");
  EXPECT_EQ(Place("│ One "), "34,10 17");
  EXPECT_EQ(Place("Three    │"), "36,12 3F");
  Type("-\n");
  // Three has moved to the bottom, and the result has room for two values, so it drops out and Two
  // comes in.
  EXPECT_EQ(InputBytes(), (Bytes{1, 0, 2, 0, 0, 0}));
}

TEST_F(Dialogs, ValueThatMatchesNoOptionIsRepairedOnce) {
  const auto Repair = [&] {
    Show();
    EXPECT_TRUE(Shows("Question value mismatch with Option value!"));
    Type(Key::Esc + "\n");
    EXPECT_EQ(ExitStatus(), EFI_SUCCESS);
  };
  AddAction("First");
  auto& Choice = Add(Ifr::OneOf<UINT8>(Asking("Choice")));
  AddOptions(Choice, {"One", "Two"});
  auto& Order = Add(Ifr::OrderedList(Asking("Order"), 4, 0));
  AddOptions(Order, {"One", "Two", "Three"});
  // The zero ends the list, so the nines behind it do not count. The repair keeps the 2 in front
  // and adds the missing options, giving 2, 1, 3.
  SetBuffer(Order, EFI_IFR_TYPE_BUFFER, Bytes{2, 0, 9, 9});
  Repair();
  EXPECT_EQ(Input.SelectedStatement, &Choice);
  EXPECT_EQ(Input.InputValue.Value.u8, 1);
  Repair();
  EXPECT_EQ(InputBytes(), (Bytes{2, 1, 3, 0}));

  // Neither repair was taken, and still the user gets to the form.
  Form.Highlighted = &Order;
  Show();
  EXPECT_EQ(Coloured(), "First");
  Leave();
  Choice.CurrentValue.Value.u8 = 2;
  // Here an unknown 7 stands among the values, and the repair falls back to the order of the
  // options.
  SetBuffer(Order, EFI_IFR_TYPE_BUFFER, Bytes{3, 7, 1, 2});
  Repair();
  EXPECT_EQ(InputBytes(), (Bytes{1, 2, 3, 0}));
}

TEST_F(Dialogs, BrowserStatuses) {
  const char* const kGeneral = "Browser met some error, return!";
  Form.Highlighted = &Add(Ifr::InconsistentIf(Ifr::kAlways, String("Its own words")));
  const struct {
    UINT32 Status;
    std::string Message, Keys;
    UINT32 Action;
  } Cases[] = {
      {1, "Failed to Save", "\ncG", USER_ACTION_GOTO},
      {1, "Press G(g) to go to this form", Key::Esc + "d", USER_ACTION_DISCARD},
      {2, kGeneral, "\n"},
      {3, "Form not found, return!", Key::Esc + "y\n"},
      {4, "Form is suppressed. Nothing is displayed.", "\n"},
      {5, "Convert string to device path fail. Can't goto the destination.", "\n"},
      {6, "Its own words", "\n"},
      {7, kGeneral, "\n"},
      {8, "NO_SUBMIT_IF check fail.", "gc", USER_ACTION_GOTO},
      {9, "Reconnect is required, exit and reconnect", "\n"},
      {10, "Reconnect the controller failed!", "\n"},
      {11, "Press 'Y' to save, 'N' to discard", "n", USER_ACTION_DISCARD},
      {12, kGeneral, "\n"},
  };
  for (const auto& [Status, Message, Keys, Action] : Cases) {
    Find<FormDisplayProtocol>()->ExitScreen();
    // The table lists the low part of the status; the top bit is set in all of these.
    Form.BrowserStatus = 0x8000'0000 + Status;
    Show();
    EXPECT_TRUE(Shows(Message)) << Status;
    Type(Keys);
    // The last key must be the one that answers, with those before it passed over. An answer taken
    // too early would leave keys unread, and one not taken would leave the form running.
    EXPECT_FALSE(IsRunning() || Term().UnreadKeys() != 0) << Status;
    EXPECT_EQ(Input.Action, Action) << Status;
  }
  Find<FormDisplayProtocol>()->ExitScreen();
  // The status of the last case is still set, but a text of the form's own takes the place of its
  // message.
  Form.ErrorText = u"Told";
  Show();
  EXPECT_EQ(Place("┌" + Times(23, "─") + "┐"), "28,8 17");
  EXPECT_EQ(Place("Told"), "38,10 17");
  EXPECT_EQ(Place("│Press ENTER to continue│"), "28,11 17");
  Type("\n");
}

TEST_F(Dialogs, TimedWarningCountsDown) {
  Form.BrowserStatus = FORM_STATUS_WARNING_CHECK;
  Form.Highlighted = &Add(Ifr::WarningIf(Ifr::kAlways, String("Careful"), 3));
  Show("x");
  // Half a second shifts the looks that follow to the middle between two ticks, so a count is not
  // read just as it changes. The warning itself appears with the first tick, and the x does not
  // dismiss it.
  RunFor(500ms);
  EXPECT_FALSE(Shows("Careful"));
  for (const char* Count : {" 3 ", " 2 ", " 1 "}) {
    RunFor(1s);
    EXPECT_TRUE(Shows("Careful") && Shows(Count) && IsRunning()) << Count;
  }
  RunFor(1s);
  EXPECT_EQ(ExitStatus(), EFI_SUCCESS);
  Show("\n");
  EXPECT_FALSE(IsRunning());
}

TEST_F(Dialogs, SaveQuestionDropsAKeyStruckBeforeIt) {
  const std::pair<std::string, UINTN> Cases[] = {
      {"\n xY", USER_ACTION_SAVE}, {"n", USER_ACTION_DISCARD}, {Key::Esc, USER_ACTION_IDLE}};
  for (const auto& [Keys, Expected] : Cases) {
    UINTN Answer = 0;
    // Struck before the question is asked. If it were kept, it would answer with a save in all
    // three cases.
    Term().Strike("y");
    // The comma stores the answer and still gives Start a status to return.
    Start([&] { return Answer = Find<FormDisplayProtocol>()->AskSaveChanges(), EFI_SUCCESS; });
    EXPECT_TRUE(Shows("Changes have not saved. Save Changes and exit?"));
    Type(Keys);
    EXPECT_EQ(Answer, Expected);
  }
}

TEST_F(Dialogs, PopupLayout) {
  // Puts the cursor somewhere unusual, so that the checks after the popup can tell that position,
  // visibility and colour were restored.
  gST->ConOut->SetCursorPosition(gST->ConOut, 5, 6);
  Popup(EfiHiiPopupStyleWarning, EfiHiiPopupTypeYesNoCancel, "One\n\rTwo");
  const char* const Rows[] = {
      "┌─────────────────────────────┐", "│           WARNING           │", "│─────────────────────────────│",
      "│             One             │", "│             Two             │", "│                             │",
      "│ [ Yes ]   [ No ]   [Cancel] │", "└─────────────────────────────┘",
  };
  for (UINTN Row = 0; Row < std::size(Rows); ++Row)
    EXPECT_EQ(Term().Row(8 + Row), Times(24, " ") + Rows[Row]);
  // Left from the first button wraps round to the last, and o is no answer where there is no Ok
  // button.
  Type(Key::Left + "o");
  EXPECT_EQ(Place("[Cancel]"), "45,14 07");
  EXPECT_EQ(Place("[ Yes ]"), "26,14 17");
  Type("c");
  EXPECT_EQ(Selection, EfiHiiPopupSelectionCancel);
  EXPECT_EQ(Term().Cursor(), ScreenPosition(5, 6));
  EXPECT_TRUE(Term().CursorVisible());
  EXPECT_EQ(gST->ConOut->Mode->Attribute, 0x07);

  // Too wide and too tall: lines are cut to 75 characters and three dots, and a row of six dots
  // stands for the lines left out, so the button stays on the screen.
  Popup(EfiHiiPopupStyleError, EfiHiiPopupTypeOk, Times(40, Times(90, "x") + "\r\n"));
  EXPECT_EQ(Place("ERROR"), "37,1 17");
  EXPECT_EQ(Term().Row(20), "│" + Times(75, "x") + "...│");
  EXPECT_EQ(Place("......"), "37,21 17");
  EXPECT_EQ(Place("[ Ok ]"), "37,22 07");
  Type("O");
  EXPECT_EQ(Selection, EfiHiiPopupSelectionOk);
}

TEST_F(Dialogs, PopupAnswersAndRefusals) {
  EFI_HII_POPUP_PROTOCOL* const Popups = Find<EFI_HII_POPUP_PROTOCOL>();
  const auto Create = [&](UINT32 Kind, EFI_HII_HANDLE Package, EFI_STRING_ID Id) {
    return Popups->CreatePopup(Popups, EfiHiiPopupStyleInfo, EFI_HII_POPUP_TYPE{Kind}, Package, Id, nullptr);
  };
  const EFI_STRING_ID Hello = String("Hello");
  // Refused are a type one past the last, a missing package list, the string identifier zero and
  // one that was not registered. Nothing may have been drawn by then.
  for (const EFI_STATUS Status : {Create(4, Form.HiiHandle, Hello), Create(0, nullptr, Hello),
                                  Create(0, Form.HiiHandle, 0), Create(0, Form.HiiHandle, 999)})
    EXPECT_EQ(Status, EFI_INVALID_PARAMETER);
  EXPECT_FALSE(Shows("│"));
  // No place for an answer is given and no key is struck, yet the call returns and the popup stays
  // on the screen.
  EXPECT_SUCCESS(Create(0, Form.HiiHandle, Hello));
  EXPECT_TRUE(Shows("INFO"));

  Popup(EfiHiiPopupStyleInfo, EfiHiiPopupTypeYesNo, "Hello");
  // Neither c nor Esc answers a popup without Cancel. Three Rights go from Yes to No, back to Yes
  // and to No again.
  Type("c" + Key::Esc + Times(3, Key::Right) + "\n");
  EXPECT_EQ(Selection, EfiHiiPopupSelectionNo);
  Popup(EfiHiiPopupStyleInfo, EfiHiiPopupTypeOkCancel, "Hello");
  Type("yn\n");
  EXPECT_EQ(Selection, EfiHiiPopupSelectionOk);
}

}  // namespace
