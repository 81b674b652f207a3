// What boot maintenance does as the user moves through its forms. Nothing here writes a variable.
#include "frontdesk/maintenance/BootMaintenance.h"
#include "lib/hii/Config.h"

namespace {

Text LastPathComponent(DevicePathView Path) {
  Text Name = DevicePathToDisplayText(Path);
  Name.Erase(0, Name.View().rfind(u'\\') + 1);
  return Name;
}

}  // namespace

EFI_STATUS BootMaintenance::OnCallback(const FormEvent& Event) {
  const bool IsChanging = Event.Action == EFI_BROWSER_ACTION_CHANGING;
  const bool IsChanged = Event.Action == EFI_BROWSER_ACTION_CHANGED;
  if (!IsChanging && !IsChanged && Event.Action != EFI_BROWSER_ACTION_FORM_OPEN)
    return EFI_UNSUPPORTED;
  if ((IsChanging && Event.Value == nullptr) || (IsChanged && !Event.IsComplete()))
    return EFI_INVALID_PARAMETER;

  // The exchanges fail when the caller is not the browser. The data as it stands then serves.
  const ScopedValue Inside(mIsInCallback, true);
  FetchBrowserData(kBmmFormSetGuid, kStoreName, BytesOf(mBmmFakeNvData));
  ForgetOutdatedChoices();

  EFI_STATUS Status = EFI_SUCCESS;
  if (IsChanging)
    Status = OnChanging(Event.Question);
  else if (IsChanged)
    *Event.Request = OnChanged(Event.Question, *Event.Value);
  else if (Event.Question == kMainOpening)
    Status = BuildMainPage();

  if (!EFI_ERROR(PushBrowserData(kBmmFormSetGuid, kStoreName, BytesOf(mBmmFakeNvData))))
    mBrowserIsBehind = false;
  return Status;
}

// A page that cannot be built is an error, which keeps the browser from showing what it held before.
EFI_STATUS BootMaintenance::OnChanging(EFI_QUESTION_ID Question) {
  const UINTN Terminal = Question - UINTN{kFirstTerminal};
  const bool IsTerminal = Terminal < mConsoles.TerminalCount();
  UINT16 Page = Question;
  if (Question == kCommit || Question == kDiscard)
    Page = kMainForm;
  else if (IsTerminal)
    Page = kTerminalForm;
  if (Page != 0 && Page < kPageIdLimit)
    mPreviousPage = std::exchange(mCurrentPage, Page);

  switch (Question) {
    case kAddBootForm: return AddOptionFromFile(kBootSide);
    case kAddDriverFileForm: return AddOptionFromFile(kDriverSide);
    case kBootFromFile: return BootFromFile();
    default: return IsTerminal ? BuildTerminalPage(Terminal) : RebuildBmmPageById(Question);
  }
}

EFI_BROWSER_ACTION_REQUEST BootMaintenance::OnChanged(EFI_QUESTION_ID Question, const EFI_IFR_TYPE_VALUE& Value) {
  const OptionSide DraftSide = mNewOption ? mNewOption->Side : kBootSide;
  switch (Question) {
    case kBootDescription:
    case kBootOptionalData:
    case kDriverDescription:
    case kDriverOptionalData: mBmmFakeNvData.DraftChanged[DraftSide] = TRUE; break;
    case kCommitNewBoot:
    case kCommitNewDriver: mBmmFakeNvData.DraftChanged[DraftSide] = FALSE; [[fallthrough]];
    case kCommit:
      if (mPreviousPage != kDeleteBootForm)
        DropUnconfirmedDeletes(kBootSide);
      if (mPreviousPage != kDeleteDriverForm)
        DropUnconfirmedDeletes(kDriverSide);
      return EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT;
    case kDiscardNewBoot:
    case kDiscardNewDriver:
      mBmmFakeNvData.Draft[DraftSide] = {};
      mBmmFakeNvData.DraftChanged[DraftSide] = FALSE;
      return EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT;
    case kDiscard: DiscardPage(mPreviousPage); return EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT;
    default:
      for (const OptionSide Side : {kBootSide, kDriverSide}) {
        const UINTN Index = Question - kStoredQuestions - OffsetOf(mBmmFakeNvData.DeleteChecks[Side]);
        if (Index < kMostEntries)
          mBmmFakeNvData.DeleteMarks[Side][Index] = Value.b != FALSE;
      }
  }
  return EFI_BROWSER_ACTION_REQUEST_NONE;
}

void BootMaintenance::DropUnconfirmedDeletes(OptionSide Side) {
  for (UINTN Index = 0; Index < kMostEntries; ++Index)
    if (mBmmFakeNvData.DeleteMarks[Side][Index] == 0)
      mBmmFakeNvData.DeleteChecks[Side][Index] = 0;
}

void BootMaintenance::DiscardPage(UINT16 Page) {
  const OptionSide Side = Page == kDeleteBootForm || Page == kBootOrderForm ? kBootSide : kDriverSide;
  switch (Page) {
    case kDeleteBootForm:
    case kDeleteDriverForm: mBmmFakeNvData.DeleteChecks[Side] = mBmmFakeNvData.DeleteMarks[Side] = {}; break;
    case kBootOrderForm:
    case kDriverOrderForm: mBmmFakeNvData.Order[Side] = mCommitted.Order[Side]; break;
    case kConsoleInputForm:
    case kConsoleOutputForm:
    case kStandardErrorForm:
      mBmmFakeNvData.ConsoleChecks[Page - kConsoleInputForm] = mCommitted.ConsoleChecks[Page - kConsoleInputForm];
      break;
    case kTerminalsForm:
    case kTerminalForm: std::ranges::copy(mCommitted.Terminals, mBmmFakeNvData.Terminals); break;
    case kConsoleModeForm: mBmmFakeNvData.ConsoleMode = mCommitted.ConsoleMode; break;
    case kTimeoutQuestion: mBmmFakeNvData.Timeout = mCommitted.Timeout; break;
    default: break;
  }
}

EFI_STATUS BootMaintenance::AddOptionFromFile(OptionSide Side) {
  return mExplorer.ExploreForFile([&](DevicePathView File) { return !EFI_ERROR(ShowNewOptionForm(Side, File)); });
}

EFI_STATUS BootMaintenance::ShowNewOptionForm(OptionSide Side, DevicePathView File) {
  const BmmForm Form = Side == kBootSide ? kAddBootForm : kAddDriverFileForm;
  OpcodeStream Page = BeginBmmPage(Form);
  Page.AppendSubtitleOpcode(TRY(mPageStrings.Add(LastPathComponent(File))));
  TRY(UpdateForm(Form, Page));

  mNewOption = {Side, File};
  const EFI_STATUS Status = StatusOf(SendForm(Form));
  mNewOption.reset();

  // The browser has stored the draft or given it up, so the next new option starts empty, and no commit on another
  // page may store this one.
  for (BmmData* const Data : {&mBmmFakeNvData, &mCommitted}) {
    Data->Draft[Side] = {};
    Data->DraftChanged[Side] = FALSE;
    Data->ForceReconnect = TRUE;
  }
  return Status;
}

EFI_STATUS BootMaintenance::BootFromFile() {
  TRY(mExplorer.ExploreForFile([this](DevicePathView File) {
    if (auto Option = FillLoadOptionRecord(0, LoadOptionTypeBoot, LOAD_OPTION_ACTIVE, LastPathComponent(File), File))
      BootFromForm(*Option, mVideo);
    return false;
  }));
  TRY(ReloadMenus());
  return BuildMainPage();
}
