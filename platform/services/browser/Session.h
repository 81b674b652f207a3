// One call of SendForm: shows a form, does what the user asks, and goes on until the last form is left.
#pragma once

#include "platform/services/browser/Page.h"

class Session : Pinned {
 public:
  Session(FormDisplayProtocol& Display, const List<HotKey>& Keys, const EFI_SCREEN_DESCRIPTOR* Screen)
      : mDisplay(Display), mKeys(Keys), mScreen(Screen) {}

  // EFI_NOT_FOUND when the package list has no such form set or form.
  EFI_STATUS Run(EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId);

 private:
  // A form that the user has entered. Its highlight is kept in terms that outlast an update of the form.
  struct Place {
    EFI_FORM_ID Form;
    EFI_QUESTION_ID Question = 0;
    UINTN Row = kNone;
  };

  // A form set, and the way that Esc leads back through it.
  struct Visit {
    Owned<FormSet> Set;
    Vector<Place> Trail;
  };

  FormSet& Set() { return *mVisits.back().Set; }
  Place& Here() { return mVisits.back().Trail.back(); }
  Form* Shown() { return Set().Parsed().FindForm(Here().Form); }
  std::span<Statement> Statements();
  Statement* Highlight();

  EFI_STATUS Step();
  void Open();
  void Close();
  EFI_STATUS Show();
  UINT32 Report(UINT32 Status, const Detail* Check = nullptr);

  EFI_STATUS Select(Statement& Chosen, const QuestionValue& Input);
  Result<EFI_BROWSER_ACTION_REQUEST> Change(Statement& Asked, ConstByteSpan New);
  void Grant(EFI_BROWSER_ACTION_REQUEST Request);
  void Perform(UINT32 Action, EFI_DEFAULT_ID DefaultId);
  bool Save();
  void Discard(const Form* Only = nullptr);

  EFI_STATUS Follow(const Statement& Goto);
  EFI_STATUS FollowOutside(const EFI_HII_REF& Target);
  EFI_STATUS Enter(EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSetGuid, Place First);
  EFI_STATUS MoveTo(Place Target);
  void LeaveForm();
  bool AskAndLeaveFormSet();
  void LeaveFormSet();

  FormDisplayProtocol& mDisplay;
  const List<HotKey>& mKeys;
  const EFI_SCREEN_DESCRIPTOR* const mScreen;
  Event mRefresh;  // Ends a showing: when the form is updated, or when its refresh interval is over.
  Vector<Visit> mVisits;
  bool mOpen = false;  // The owner has been told that the form is open.
};
