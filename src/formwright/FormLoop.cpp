// The key loop of a form.
#include "formwright/FormLoop.h"

#include "formwright/Dialog.h"
#include "formwright/Frame.h"
#include "formwright/HelpColumn.h"
#include "formwright/HighlightMemory.h"
#include "formwright/KeyHelp.h"
#include "formwright/Messages.h"
#include "formwright/StatusDialog.h"
#include "formwright/ValueDialogs.h"
#include "lib/base/Services.h"

namespace {

// Outlives the FormLoop, which ShowForm builds anew for each showing. Run reads and writes it
// around the key loop; ForgetForms resets the whole of it, ExitScreen the screen flag alone.
struct {
  bool ScreenIsOurs = false;
  HighlightMemory HighligthMenuInfo;

  // The options whose values have been repaired since the user last acted, by their first lines. A repair that the
  // question's owner refuses is not offered again at once, or there would be no way out of the form.
  Vector<INTN> Repaired;
} mBetweenForms;

struct Movement {
  UINT16 ScanCode;
  TextView Letters;  // For terminals without the key.
  void (Menu::*Move)();
};

// Obey searches this table before anything else, so v and V move the highlight and never reach
// ObeyCharacter. An empty Letters matches no character.
constexpr Movement KeyScanMap[] = {
    {SCAN_UP, u"^", &Menu::MoveUp},         {SCAN_DOWN, u"vV", &Menu::MoveDown},
    {SCAN_PAGE_UP, u"", &Menu::MovePageUp}, {SCAN_PAGE_DOWN, u"", &Menu::MovePageDown},
    {SCAN_LEFT, u"", &Menu::MoveLeft},      {SCAN_RIGHT, u"", &Menu::MoveRight},
};

// The actions that are confirmed first, in the order in which the question names them.
constexpr struct {
  // One bit. A hot key may carry several: with the bits for defaults and save, the question is
  // made of LoadDefaults, And, ThenSave and QuestionMark.
  UINT32 Action;
  EFI_STRING_ID First, Later;
} kConfirmedActions[] = {
    {USER_ACTION_DISCARD, EngineText.Discard, EngineText.Discard},
    {USER_ACTION_DEFAULTS, EngineText.LoadDefaults, EngineText.ThenLoadDefaults},
    {USER_ACTION_SAVE, EngineText.Save, EngineText.ThenSave},
    {USER_ACTION_RESET, EngineText.Reset, EngineText.ThenReset},
    {USER_ACTION_EXIT, EngineText.Exit, EngineText.ThenExit},
};

// Gives true without asking when Actions holds none of the table's bits; No and Escape both count
// as a refusal.
bool ConfirmAction(const Canvas& Screen, UINT32 Actions) {
  Text Asked;
  bool Any = false;
  for (const auto& [Action, First, Later] : kConfirmedActions) {
    if ((Actions & Action) == 0)
      continue;
    // The exchange gives the old value, so the first match takes the else branch and each later
    // one is joined on with And.
    if (std::exchange(Any, true))
      Asked.Append(EngineString(EngineText.And)).Append(EngineString(Later));
    else
      Asked.Append(EngineString(First));
  }
  return !Any || Ask(Screen, {.Asked = Asked.Append(EngineString(EngineText.QuestionMark)),
                              .Prompt = EngineString(EngineText.ConfirmOrIgnore),
                              .Yes = EngineString(EngineText.YesAnswer),
                              .No = EngineString(EngineText.NoAnswer),
                              .MayEscape = true}) == Reply::Yes;
}

// What follows a key.
enum class Next : UINT8 { Update, RedrawAll, Leave };

// Shows one form once. It keeps references to the form, the user's input and the layout, so all
// three must outlive it.
class FormLoop : Pinned {
 public:
  FormLoop(DisplayFormRecord& Form, DisplayUserInputRecord& UserInput, const Layout& Page)
      : mForm(Form), mUserInput(UserInput), mPage(Page), mMenu(Page), mHelp(Page, Form.HiiHandle) {}

  // The options must exist before a highlight can be placed among them, and the old memory must be
  // used before RememberHighlight overwrites it.
  EFI_STATUS Run() {
    TRY(mMenu.CreateOptionRecords(mForm));
    mBetweenForms.HighligthMenuInfo.PlaceHighlight(mForm, mMenu);
    const Result<bool> Interrupted = ReadKeys();
    // A failure of ReadKeys counts as not interrupted. True makes the same form come back at its
    // old place, whichever statement the browser then asks for.
    mBetweenForms.HighligthMenuInfo.RememberHighlight(mForm, mMenu, Interrupted.value_or(false));
    if (!Interrupted.value_or(false))
      mBetweenForms.Repaired = {};
    return StatusOf(Interrupted);
  }

 private:
  DisplayStatementRecord* HighlightedStatement() const {
    return mMenu.Highlighted() != nullptr ? mMenu.Highlighted()->Statement : nullptr;
  }

  Result<bool> ReadKeys();
  void Draw(bool Everything);
  Result<bool> RepairVisibleValue();
  Next Obey(EFI_INPUT_KEY Key);
  Next ObeyCharacter(CHAR16 Character);
  Next Escape();
  Next RunHotKey(UINT16 ScanCode);
  Next Select(Adjustment First);
  Result<QuestionValue> AskForValue(DisplayStatementRecord& Statement, Adjustment First);

  DisplayFormRecord& mForm;
  DisplayUserInputRecord& mUserInput;
  const Layout& mPage;
  Menu mMenu;
  HelpColumn mHelp;
};

// Tells whether the form was left for a refresh or a repair, and not by the user.
Result<bool> FormLoop::ReadKeys() {
  // SelectedStatement is renewed before anything in the pass can end the loop, so the browser
  // hears of the option that was highlighted at the time; a repair then puts its own statement
  // there.
  for (Next Step = Next::RedrawAll; Step != Next::Leave;) {
    mUserInput.SelectedStatement = HighlightedStatement();
    Draw(Step == Next::RedrawAll);
    // Checked on each pass, since a move may scroll another option with a mismatched value into
    // view.
    if (TRY(RepairVisibleValue()))
      return true;
    const std::optional<EFI_INPUT_KEY> Key = ReadKeyUnless(mForm.RefreshEvent);
    if (!Key) {
      mUserInput.Action = USER_ACTION_IDLE;
      return true;
    }
    Step = Obey(*Key);
  }
  return false;
}

void FormLoop::Draw(bool Everything) {
  if (Everything) {
    // The exchange stands first so that the flag is set for a modal form too. Such a form is
    // cleared on every full draw because DrawFrame paints nothing for it.
    if (!std::exchange(mBetweenForms.ScreenIsOurs, true) || mPage.Modal)
      ClearConsole(Colour::Black);
    gST->ConOut->EnableCursor(gST->ConOut, FALSE);
    DrawFrame(mPage, mForm);
  }
  mMenu.Draw(Everything);
  RedrawKeyHelpFooter(mPage, mForm, HighlightedStatement(), false);
  mHelp.Show(mMenu.Highlighted());
}

// Hands the browser a sound value for the first option in view that needs one.
Result<bool> FormLoop::RepairVisibleValue() {
  // Deals with one option per showing: with two mismatched ones in view, the first is repaired and
  // the form left, and on its return the first is found in Repaired and the second has its turn.
  Vector<INTN>& Repaired = mBetweenForms.Repaired;
  for (const MenuOptionRecord& Option : mMenu.VisibleOptions()) {
    if (!Option.Value.Mismatched || std::ranges::find(Repaired, Option.FirstLine) != Repaired.end())
      continue;
    TRY(Repaired.Append(Option.FirstLine));
    ShowMessage(mPage.Screen, EngineString(EngineText.Mismatch));
    mUserInput.InputValue = TRY(RepairedValue(*Option.Statement));
    mUserInput.SelectedStatement = Option.Statement;
    return true;
  }
  return false;
}

Next FormLoop::Obey(EFI_INPUT_KEY Key) {
  // Decides which half of a table row counts: the letters for a key with a character, the scan
  // code for one without.
  const bool IsCharacter = Key.UnicodeChar != CHAR_NULL;
  for (const auto& [ScanCode, Letters, Move] : KeyScanMap) {
    if (IsCharacter ? !Letters.contains(Key.UnicodeChar) : Key.ScanCode != ScanCode)
      continue;
    if (mMenu.Highlighted() != nullptr)
      (mMenu.*Move)();
    return Next::Update;
  }
  if (IsCharacter)
    return ObeyCharacter(Key.UnicodeChar);
  // Neither Escape nor a hot key leaves a modal form.
  if (mPage.Modal)
    return Next::Update;
  return IsEscape(Key) ? Escape() : RunHotKey(Key.ScanCode);
}

Next FormLoop::ObeyCharacter(CHAR16 Character) {
  const MenuOptionRecord* const Option = mMenu.Highlighted();
  if (Option == nullptr || !Option->IsChangeable())
    return Next::Update;
  const DisplayStatementRecord& Statement = *Option->Statement;
  if (Character == CHAR_CARRIAGE_RETURN || (Character == u' ' && KindOf(Statement) == EFI_IFR_CHECKBOX_OP))
    return Select(Adjustment::None);
  if ((Character == u'+' || Character == u'-') && IsAdjustable(Statement))
    return Select(Character == u'+' ? Adjustment::Increase : Adjustment::Decrease);
  if (Character == u'u' || Character == u'U')
    mHelp.TurnPage(-1);
  else if (Character == u'd' || Character == u'D')
    mHelp.TurnPage(1);
  return Next::Update;
}

Next FormLoop::Escape() {
  if (mPage.Kind == FORM_KIND_FRONT_PAGE)
    return Next::RedrawAll;
  mUserInput.Action = USER_ACTION_CLOSE_FORM;
  return Next::Leave;
}

Next FormLoop::RunHotKey(UINT16 ScanCode) {
  for (const DisplayHotKeyRecord& HotKey : ListOf<DisplayHotKeyRecord>(mForm.HotKeys)) {
    if (HotKey.Key->ScanCode != ScanCode)
      continue;
    // After a refusal the form must be drawn again where the question covered it.
    if (!ConfirmAction(mPage.Screen, HotKey.Action))
      return Next::RedrawAll;
    mUserInput.Action = HotKey.Action;
    // A bit test, as the action may combine defaults with others.
    if (HotKey.Action & USER_ACTION_DEFAULTS)
      mUserInput.DefaultId = HotKey.DefaultId;
    return Next::Leave;
  }
  return Next::Update;
}

// Needs a highlighted option, as it dereferences the statement unchecked; ObeyCharacter sees to
// that.
Next FormLoop::Select(Adjustment First) {
  DisplayStatementRecord& Statement = *HighlightedStatement();
  if (KindOf(Statement) == EFI_IFR_TEXT_OP)
    return Next::Update;
  if (First == Adjustment::None)
    RedrawKeyHelpFooter(mPage, mForm, &Statement, true);
  const Result<QuestionValue> Value = AskForValue(Statement, First);
  // With no value the form stays, and all of it is redrawn because a dialog may have covered it.
  if (!Value)
    return Next::RedrawAll;
  mUserInput.InputValue = *Value;
  return Next::Leave;
}

Result<QuestionValue> FormLoop::AskForValue(DisplayStatementRecord& Statement, Adjustment First) {
  const QuestionValue& Current = Statement.CurrentValue;
  switch (KindOf(Statement)) {
    case EFI_IFR_CHECKBOX_OP: {
      QuestionValue Toggled{.Type = Current.Type};
      Toggled.Value.b = !Current.Value.b;
      return Toggled;
    }
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_ORDERED_LIST_OP: return ChooseFromOptionList(mPage, mForm.HiiHandle, Statement);
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP: return EditNumericValue(mPage, mMenu.HighlightRow(), Statement, mMenu.Part(), First);
    case EFI_IFR_STRING_OP: return EditString(mPage, mForm.HiiHandle, Statement, mUserInput.InputValue.Value.string);
    case EFI_IFR_PASSWORD_OP: return EditPassword(mPage, mForm, Statement);
    default: return mUserInput.InputValue;  // Being selected is all that the browser needs to know of it.
  }
}

}  // namespace

EFI_STATUS ShowForm(DisplayFormRecord* Form, DisplayUserInputRecord* UserInput) {
  if (Form == nullptr || UserInput == nullptr)
    return EFI_INVALID_PARAMETER;
  if (Form->BrowserStatus != 0) {
    ShowBrowserStatus(*Form, *UserInput);
    return EFI_SUCCESS;
  }
  // The kind must be known before the layout is made. Examining the form also collects the banner
  // lines that DrawFrame shows later.
  const Layout Page = TRY(Layout::Of(*Form, ExamineFormKind(*Form)));
  const EFI_STATUS Status = FormLoop(*Form, *UserInput, Page).Run();
  SetColour(Colour::Plain);
  return Status;
}

void ExitScreen() {
  ClearConsole(Colour::Plain);
  // Makes the next full draw clear the console again.
  mBetweenForms.ScreenIsOurs = false;
}

void ForgetForms() { mBetweenForms = {}; }
