// What each status says and asks, and the warning that goes away by itself.
#include "formwright/StatusDialog.h"

#include "formwright/Dialog.h"
#include "formwright/Messages.h"
#include "formwright/Statement.h"
#include "lib/base/Event.h"
#include "lib/base/Strings.h"

namespace {

struct StatusRow {
  UINT32 Status;
  EFI_STRING_ID Message = EngineText.BrowserError;
  UINT8 Check = 0;                                  // The opcode that has a message of its own.
  EFI_STRING_ID Prompt = 0, Goto = 0, Discard = 0;  // For a question.
};

constexpr StatusRow kStatuses[] = {
    {.Status = FORM_STATUS_SAVE_FAILED,
     .Message = EngineText.SaveFailed,
     .Prompt = EngineText.DiscardOrGo,
     .Goto = EngineText.GoAnswer,
     .Discard = EngineText.DiscardAnswer},
    {.Status = FORM_STATUS_SAVE_BLOCKED,
     .Message = EngineText.SaveBlocked,
     .Prompt = EngineText.DiscardOrCheck,
     .Goto = EngineText.CheckAnswer,
     .Discard = EngineText.DiscardAnswer},
    {.Status = FORM_STATUS_RECONNECT_SAVE,
     .Message = EngineText.ReconnectSave,
     .Prompt = EngineText.SaveOrDiscard,
     .Goto = EngineText.YesAnswer,
     .Discard = EngineText.NoAnswer},
    {.Status = FORM_STATUS_NO_SUBMIT_CHECK, .Check = EFI_IFR_NO_SUBMIT_IF_OP},
    {.Status = FORM_STATUS_INCONSISTENT_CHECK, .Check = EFI_IFR_INCONSISTENT_IF_OP},
    {.Status = FORM_STATUS_WARNING_CHECK, .Check = EFI_IFR_WARNING_IF_OP},
    {FORM_STATUS_FORM_MISSING, EngineText.FormMissing},
    {FORM_STATUS_FORM_HIDDEN, EngineText.FormHidden},
    {FORM_STATUS_PATH_FAILED, EngineText.PathFailed},
    {FORM_STATUS_RECONNECT_NEEDED, EngineText.ReconnectNeeded},
    {FORM_STATUS_RECONNECT_FAILED, EngineText.ReconnectFailed},
};

StatusRow RowOf(UINT32 Status) {
  const StatusRow* const Row = std::ranges::find(kStatuses, Status, &StatusRow::Status);
  return Row != std::end(kStatuses) ? *Row : StatusRow{Status};
}

// The other two checks are a warning without its time-out.
EFI_IFR_WARNING_IF FailedCheck(const DisplayFormRecord& Form, const StatusRow& Row) {
  if (Row.Check == 0 || Form.Highlighted == nullptr || KindOf(*Form.Highlighted) != Row.Check)
    return {};
  EFI_IFR_WARNING_IF Check = FieldsOf<EFI_IFR_WARNING_IF>(*Form.Highlighted);
  if (Row.Check != EFI_IFR_WARNING_IF_OP)
    Check.TimeOut = 0;
  return Check;
}

EFI_STATUS ShowTimedWarning(TextView Message, UINT8 Remaining) {
  const Event Tick = TRY(Event::Timer(TimerPeriodic, Seconds(1)));
  const BorrowedConsole Console;
  for (;;) {
    if (const std::optional<EFI_INPUT_KEY> Key = ReadKeyUnless(Tick.Get())) {
      if (IsEnter(*Key))
        return EFI_SUCCESS;
    } else if (Remaining == 0) {
      return EFI_SUCCESS;
    } else {
      ShowDialogBox(LastScreen(), {{}, Message, EngineString(EngineText.PressEnter), {}, Format(u"%d", Remaining--)});
    }
  }
}

}  // namespace

void ShowBrowserStatus(const DisplayFormRecord& Form, DisplayUserInputRecord& Input) {
  const StatusRow Row = RowOf(Form.BrowserStatus);
  const EFI_IFR_WARNING_IF Check = FailedCheck(Form, Row);
  const Text OwnMessage = FetchString(Form.HiiHandle, Check.Warning);
  TextView Message = Check.Warning != 0 ? OwnMessage : EngineString(Row.Message);
  if (Form.ErrorText != nullptr)
    Message = BoundedView(Form.ErrorText);

  if (Row.Prompt != 0) {
    const Reply Given =
        Ask(LastScreen(), {Message, EngineString(Row.Prompt), EngineString(Row.Goto), EngineString(Row.Discard)});
    Input.Action = Given == Reply::Yes ? USER_ACTION_GOTO : USER_ACTION_DISCARD;
  } else if (Check.TimeOut == 0 || EFI_ERROR(ShowTimedWarning(Message, Check.TimeOut))) {
    ShowMessage(LastScreen(), Message);
  }
}
