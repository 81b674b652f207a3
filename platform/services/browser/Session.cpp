// The loop of a session, and what each answer of the display engine and each request of an owner comes to.
#include "platform/services/browser/Session.h"

#include "lib/base/Function.h"
#include "lib/hii/Hii.h"
#include "platform/services/browser/Destination.h"
#include "platform/services/browser/Expression.h"

EFI_STATUS Session::Run(EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId) {
  mRefresh = TRY(Event::Create(EVT_TIMER));
  TRY(Enter(HiiHandle, FormSetGuid, {FormId}));
  mDisplay.ExitScreen();
  EFI_STATUS Status = EFI_SUCCESS;
  while (!mVisits.empty() && !EFI_ERROR(Status))
    Status = Step();
  Close();
  mDisplay.ExitScreen();
  return Status;
}

std::span<Statement> Session::Statements() {
  return Shown() != nullptr ? Set().Parsed().StatementsOf(*Shown()) : std::span<Statement>();
}

Statement* Session::Highlight() {
  const std::span<Statement> All = Statements();
  if (Here().Row < All.size() && All[Here().Row].Id() == Here().Question)
    return &All[Here().Row];
  for (Statement& Each : All)
    if (Each.Id() != 0 && Each.Id() == Here().Question)
      return &Each;
  return nullptr;
}

EFI_STATUS Session::Step() {
  Open();
  mRefresh.Check();  // Whatever has happened up to here is about to be shown.
  if (const EFI_STATUS Status = Set().Refresh(); EFI_ERROR(Status)) {
    if (Status == EFI_OUT_OF_RESOURCES)
      return Status;
    LeaveFormSet();
    return EFI_SUCCESS;
  }

  EvaluateConditions(Set().Parsed());
  if (Shown() != nullptr && !Set().Parsed().IsHidden(Shown()->Condition))
    return Show();
  Report(Shown() != nullptr ? FORM_STATUS_FORM_HIDDEN : FORM_STATUS_FORM_MISSING);
  LeaveForm();
  return EFI_SUCCESS;
}

// Hidden questions are told too: owners keep one just to learn that the form opens, and fill the form then.
void Session::Open() {
  if (std::exchange(mOpen, true))
    return;
  Set().Refresh();  // Step meets any failure again, and deals with it.
  for (const Statement& Each : Statements())
    Set().Tell(EFI_BROWSER_ACTION_FORM_OPEN, Each);
  Set().Refresh();
  for (Statement& Each : Statements())
    Set().Retrieve(Each);
}

void Session::Close() {
  if (std::exchange(mOpen, false))
    for (const Statement& Each : Statements())
      Set().Tell(EFI_BROWSER_ACTION_FORM_CLOSE, Each);
}

EFI_STATUS Session::Show() {
  UINT8 Interval = 0;
  for (const Statement& Each : Statements())
    if (Each.RefreshSeconds != 0 && (Interval == 0 || Each.RefreshSeconds < Interval))
      Interval = Each.RefreshSeconds;
  TRY(mRefresh.SetTimer(Interval != 0 ? TimerRelative : TimerCancel, Seconds(Interval)));

  Page Drawn(Set(), mScreen);
  Drawn.RefreshEvent = mRefresh.Get();
  TRY(Drawn.Fill(*Shown(), Highlight(), mKeys));
  DisplayUserInputRecord Input{};
  const Finally Forget([&Value = Input.InputValue] {
    if (Value.Buffer != nullptr)
      WipeBytes({Value.Buffer, Value.BufferLength});
    PlatPoolFree(Value.Buffer);
  });
  TRY(mDisplay.ShowForm(&Drawn, &Input));

  Statement* const Chosen = Page::SourceOf(Input.SelectedStatement);
  if (Chosen != nullptr)
    Here() = {Here().Form, Chosen->Id(), static_cast<UINTN>(Chosen - Statements().data())};
  if (Input.Action == 0 && Chosen != nullptr)
    return Select(*Chosen, Input.InputValue);
  Perform(Input.Action, Input.DefaultId);
  return EFI_SUCCESS;
}

// Shows a message, and gives the user's answer if it is a question.
UINT32 Session::Report(UINT32 Status, const Detail* Check) {
  Page Message(Set(), mScreen);
  Message.BrowserStatus = Status;
  if (Check != nullptr)
    Message.Highlighted = Message.AddRecord(Check->Opcode).value_or(nullptr);
  DisplayUserInputRecord Input{};
  if (Check == nullptr || Message.Highlighted != nullptr)
    mDisplay.ShowForm(&Message, &Input);
  return Input.Action;
}

EFI_STATUS Session::Select(Statement& Chosen, const QuestionValue& Input) {
  if (Chosen.Type == EFI_IFR_TYPE_REF)
    return Follow(Chosen);
  if (const auto* Button = Chosen.Opcode.As<EFI_IFR_RESET_BUTTON>())
    Set().LoadDefaults(Button->DefaultId);
  const bool InBuffer = Chosen.Type == EFI_IFR_TYPE_STRING || Chosen.Type == EFI_IFR_TYPE_BUFFER;
  if (Chosen.Question == nullptr || (InBuffer && Input.Buffer == nullptr))
    return EFI_SUCCESS;

  const bool IsRepair = !MatchesOptions(Set().Parsed(), Chosen);
  const auto Request =
      Change(Chosen, InBuffer ? ConstByteSpan(Input.Buffer, Input.BufferLength) : BytesOf(Input.Value));
  EvaluateConditions(Set().Parsed());
  Chosen.RepairRefused = IsRepair && !MatchesOptions(Set().Parsed(), Chosen);
  if (Chosen.Type == EFI_IFR_TYPE_ACTION)
    mDisplay.ExitScreen();  // It may have run anything, even another program.
  if (Request)
    Grant(*Request);
  return EFI_SUCCESS;
}

Result<EFI_BROWSER_ACTION_REQUEST> Session::Change(Statement& Asked, ConstByteSpan New) {
  const ValueBuffer Old = TRY(ValueBuffer::CopyOf(Asked.Value()));
  TRY(Set().Propose(Asked, New));
  if (const Detail* Check = FindObjection(Set().Parsed(), Asked, EFI_IFR_INCONSISTENT_IF_OP)) {
    AssignBytes(Asked.Edited, Old);
    Report(FORM_STATUS_INCONSISTENT_CHECK, Check);
    return Failure(EFI_INVALID_PARAMETER);
  }
  if (const Detail* Check = FindObjection(Set().Parsed(), Asked, EFI_IFR_WARNING_IF_OP))
    Report(FORM_STATUS_WARNING_CHECK, Check);
  return Set().Confirm(Asked, Old);
}

void Session::Grant(EFI_BROWSER_ACTION_REQUEST Request) {
  switch (Request) {
    case EFI_BROWSER_ACTION_REQUEST_RESET: gResetRequired = true; [[fallthrough]];
    case EFI_BROWSER_ACTION_REQUEST_EXIT: Discard(); return LeaveFormSet();
    case EFI_BROWSER_ACTION_REQUEST_SUBMIT: return Save() ? LeaveFormSet() : void();
    case EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT: return Save() ? LeaveForm() : void();
    case EFI_BROWSER_ACTION_REQUEST_FORM_APPLY: Save(); return;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT: Discard(Shown()); return LeaveForm();
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD: return Discard(Shown());
    case EFI_BROWSER_ACTION_REQUEST_RECONNECT:
      Set().NeedsReconnect = true;
      if (Set().IsChanged() && Report(FORM_STATUS_RECONNECT_SAVE) == USER_ACTION_DISCARD)
        Discard();
      return Save() ? LeaveFormSet() : void();
    default: return;
  }
}

void Session::Perform(UINT32 Action, EFI_DEFAULT_ID DefaultId) {
  if ((Action & USER_ACTION_IDLE) != 0)
    for (Statement& Each : Statements())
      if (Each.RefreshSeconds != 0)
        Set().Retrieve(Each);
  if ((Action & USER_ACTION_DISCARD) != 0)
    Discard();
  if ((Action & USER_ACTION_DEFAULTS) != 0)
    Set().LoadDefaults(DefaultId);
  if ((Action & USER_ACTION_SAVE) != 0 && !Save())
    return;
  gResetRequired |= (Action & USER_ACTION_RESET) != 0;
  if ((Action & (USER_ACTION_RESET | USER_ACTION_EXIT)) != 0) {
    while (!mVisits.empty() && AskAndLeaveFormSet()) {
    }
  } else if ((Action & USER_ACTION_CLOSE_FORM) != 0) {
    LeaveForm();
  }
}

// Tells whether the changes are settled: saved, or after a failure given up by the user.
bool Session::Save() {
  Layout& Parsed = Set().Parsed();
  EvaluateConditions(Parsed);
  for (const Form& Each : Parsed.Forms) {
    for (const Statement& Asked : Parsed.StatementsOf(Each)) {
      const Detail* const Check = FindObjection(Parsed, Asked, EFI_IFR_NO_SUBMIT_IF_OP);
      if (Check == nullptr || Parsed.IsHidden(Asked.Condition))
        continue;
      if (Report(FORM_STATUS_SAVE_BLOCKED) == USER_ACTION_DISCARD) {
        Discard();
        return true;
      }
      Report(FORM_STATUS_NO_SUBMIT_CHECK, Check);
      MoveTo({Each.Id, Asked.Id()});
      return false;
    }
  }

  if (!EFI_ERROR(Set().Submit()))
    return true;
  if (Report(FORM_STATUS_SAVE_FAILED) != USER_ACTION_DISCARD)
    return false;
  Discard();
  return true;
}

// The form is opened anew, so that an owner who keeps a copy of the edited values learns that they are gone.
void Session::Discard(const Form* Only) {
  const bool WasChanged = Set().IsChanged();
  if (Only != nullptr)
    Set().Discard(*Only);
  else
    Set().Discard();
  if (WasChanged) {
    Close();
    Open();
  }
}

// A goto has no value that could have changed, so its owner hears only CHANGING, and builds the destination then.
EFI_STATUS Session::Follow(const Statement& Goto) {
  EFI_IFR_REF4 Full{};
  AssignBytes(BytesOf(Full), Goto.Opcode.Bytes);
  EFI_HII_REF Target{Full.QuestionId, Full.FormId, Full.FormSetId, Full.DevicePath};
  if (IsRefusal(StatusOf(Set().Call(EFI_BROWSER_ACTION_CHANGING, Goto, BytesOf(Target)))))
    return EFI_SUCCESS;

  const bool NamesOtherSet = Target.FormSetGuid != EFI_GUID{} && Target.FormSetGuid != Set().Parsed().Guid();
  if (!NamesOtherSet && Target.DevicePath == 0)
    return MoveTo({Target.FormId != 0 ? Target.FormId : Here().Form, Target.QuestionId});

  const EFI_STATUS Status = FollowOutside(Target);
  if (EFI_ERROR(Status))
    Report(Status == EFI_INVALID_PARAMETER ? FORM_STATUS_PATH_FAILED : FORM_STATUS_FORM_MISSING);
  return EFI_SUCCESS;
}

EFI_STATUS Session::FollowOutside(const EFI_HII_REF& Target) {
  const EFI_GUID Guid = Target.FormSetGuid;
  const EFI_GUID* const Wanted = Guid != EFI_GUID{} ? &Guid : nullptr;
  const Text PathText = Target.DevicePath != 0 ? TRY(LookupHiiString(Set().HiiHandle(), Target.DevicePath)) : Text();
  const EFI_HII_HANDLE HiiHandle = TRY(FindDestination(Wanted, PathText));

  for (UINTN Index = 0; Index < mVisits.size(); ++Index) {
    FormSet& Earlier = *mVisits[Index].Set;
    if (Earlier.HiiHandle() != HiiHandle || (Wanted != nullptr && Earlier.Parsed().Guid() != Guid))
      continue;
    while (mVisits.size() > Index + 1)
      if (!AskAndLeaveFormSet())
        return EFI_SUCCESS;
    const Form* const Found = Earlier.Parsed().FindForm(Target.FormId);
    return MoveTo({Found != nullptr ? Found->Id : Target.FormId, Target.QuestionId});
  }
  return Enter(HiiHandle, Wanted, {Target.FormId, Target.QuestionId});
}

EFI_STATUS Session::Enter(EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSetGuid, Place First) {
  Close();
  Visit New{TRY(FormSet::Open(HiiHandle, FormSetGuid, mRefresh))};
  const Form* const Found = New.Set->Parsed().FindForm(First.Form);
  if (Found == nullptr)
    return EFI_NOT_FOUND;
  TRY(New.Trail.Append({Found->Id, First.Question}));
  return mVisits.Append(std::move(New));
}

// A form that is on the trail already is returned to, so Esc never leads round in a circle.
EFI_STATUS Session::MoveTo(Place Target) {
  Close();
  Vector<Place>& Trail = mVisits.back().Trail;
  for (UINTN Index = 0; Index < Trail.size(); ++Index) {
    if (Trail[Index].Form == Target.Form) {
      Trail.Truncate(Index + 1);
      if (Target.Question != 0)
        Here() = Target;
      return EFI_SUCCESS;
    }
  }
  return Trail.Append(Target);
}

void Session::LeaveForm() {
  if (mVisits.back().Trail.size() == 1) {
    AskAndLeaveFormSet();
    return;
  }
  Close();
  mVisits.back().Trail.TakeLast();
}

// Tells whether the user did leave.
bool Session::AskAndLeaveFormSet() {
  if (Set().IsChanged()) {
    const UINTN Answer = mDisplay.AskSaveChanges();
    if (Answer == USER_ACTION_DISCARD)
      Discard();
    else if (Answer != USER_ACTION_SAVE || !Save())
      return false;
  }
  LeaveFormSet();
  return true;
}

void Session::LeaveFormSet() {
  Close();
  if (const EFI_HANDLE Controller = Set().Driver(); Set().NeedsReconnect && Controller != nullptr) {
    Report(FORM_STATUS_RECONNECT_NEEDED);
    if (EFI_ERROR(gBS->DisconnectController(Controller, nullptr, nullptr)) ||
        EFI_ERROR(gBS->ConnectController(Controller, nullptr, nullptr, TRUE)))
      Report(FORM_STATUS_RECONNECT_FAILED);
  }
  mVisits.TakeLast();
}
