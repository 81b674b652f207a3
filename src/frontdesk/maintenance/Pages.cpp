// The boot maintenance pages that are built just before the browser shows them.
#include "frontdesk/common/FormSetLinks.h"
#include "frontdesk/maintenance/BmmMessages.h"
#include "frontdesk/maintenance/BootMaintenance.h"

namespace {

// A form set of this class gets a goto on the main page.
constexpr EFI_GUID kMainPageEntryClass = "B2DEDC91-D59F-48D2-898A-12490C74A4E0"_guid;

// The names of a setting's choices have consecutive ids, counting up or down.
constexpr struct {
  TerminalSetting Setting;
  EFI_STRING_ID Prompt;
  EFI_STRING_ID FirstName;
  UINT8 Count;
  UINT8 Default = 0;
  INT8 NameStep = 1;
} kTerminalQuestions[] = {
    {kBaudRate, BmmText.SetBaudRate, BmmText.BaudRates, std::size(kBaudRates)},
    {kDataBits, BmmText.SetDataBits, BmmText.DataBits, std::size(kDataBitCounts), std::size(kDataBitCounts) - 1},
    {kParity, BmmText.SetParity, BmmText.ParityNone, std::size(kParityKinds)},
    {kStopBits, BmmText.SetStopBits, BmmText.StopOne, std::size(kStopBitKinds)},
    {kTerminalType, BmmText.SetTerminalType, BmmText.TerminalTypes, std::size(TerminalTypeGuid)},
    {kFlowControl, BmmText.SetFlowControl, BmmText.FlowNone, 2, 0, BmmText.FlowHardware - BmmText.FlowNone},
};

UINT8 DefaultIf(bool IsDefault) { return IsDefault ? EFI_IFR_OPTION_DEFAULT : 0; }

void AppendLink(OpcodeStream& Page, EFI_QUESTION_ID Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help, BmmForm Destination) {
  Page.AppendGotoOpcode({.Id = Id, .Prompt = Prompt, .Help = Help, .Flags = EFI_IFR_FLAG_CALLBACK}, Destination);
}

}  // namespace

Ifr::Question BootMaintenance::QuestionFor(const auto& Field, EFI_STRING_ID Prompt, EFI_STRING_ID Help,
                                           UINT8 Flags) const {
  const UINT16 Offset = OffsetOf(Field);
  return {static_cast<EFI_QUESTION_ID>(kStoredQuestions + Offset), Prompt, Help, kBmmStore, Offset, Flags};
}

OpcodeStream BootMaintenance::BeginBmmPage(BmmForm Form) {
  OpcodeStream Page;
  Page.AppendLabelOpcode(Form);
  mPageStrings.Rewind();
  mLastBuiltPage = Form;
  return Page;
}

EFI_STATUS BootMaintenance::AppendCommitDiscard(BmmForm Form, OpcodeStream& Page) {
  Page.AppendSubtitleOpcode(BmmText.Blank);
  Page.AppendActionOpcode(kCommit, BmmText.Commit, BmmText.Blank);
  Page.AppendActionOpcode(kDiscard, BmmText.Discard, BmmText.Blank);
  return UpdateForm(Form, Page);
}

// Does nothing for a form that has no such page.
EFI_STATUS BootMaintenance::RebuildBmmPageById(UINT16 Form) {
  switch (Form) {
    case kDeleteBootForm: return BuildDeletePage(kDeleteBootForm, kBootSide);
    case kDeleteDriverForm: return BuildDeletePage(kDeleteDriverForm, kDriverSide);
    case kBootOrderForm: return BuildOrderListPage(kBootOrderForm, kBootSide);
    case kDriverOrderForm: return BuildOrderListPage(kDriverOrderForm, kDriverSide);
    case kConsoleInputForm: return BuildConsoleCheckPage(kConsoleInputForm, kConsoleInput);
    case kConsoleOutputForm: return BuildConsoleCheckPage(kConsoleOutputForm, kConsoleOutput);
    case kStandardErrorForm: return BuildConsoleCheckPage(kStandardErrorForm, kStandardError);
    case kConsoleModeForm: return BuildConsoleModePage();
    case kTerminalsForm: return BuildTerminalListPage();
    default: return EFI_SUCCESS;
  }
}

// The page is left as it is for as long as the boot menu is.
EFI_STATUS BootMaintenance::BuildMainPage() {
  if (mMainPageIsBuilt)
    return EFI_SUCCESS;
  mMainStrings.Rewind();
  OpcodeStream Page;
  Page.AppendLabelOpcode(kMainStartLabel);
  AppendLink(Page, kBootOptionsForm, BmmText.BootOptions, BmmText.BootOptionsHelp, kBootOptionsForm);
  AppendLink(Page, kDriverOptionsForm, BmmText.DriverOptions, BmmText.DriverOptionsHelp, kDriverOptionsForm);
  AppendLink(Page, kConsolesForm, BmmText.Consoles, BmmText.ConsolesHelp, kConsolesForm);
  AppendLink(Page, kBootFromFile, BmmText.BootFromFile, BmmText.BootFromFileHelp, kMainForm);
  for (const auto Links = TRY(ReadFormSetOfClass(kMainPageEntryClass)); const FormSetLink& Link : Links)
    TRY(AppendFormSetLink(Page, mMainStrings, Link, 0, BmmText.Missing));
  Page.AppendSubtitleOpcode(BmmText.Blank);
  if (!mMenus[kBootSide].empty())
    TRY(AppendBootNext(Page));
  Page.Append(Ifr::Numeric<UINT16>({kTimeoutQuestion, BmmText.Timeout, BmmText.TimeoutHelp, kBmmStore,
                                    offsetof(BmmData, Timeout), EFI_IFR_FLAG_CALLBACK},
                                   {.Maximum = MAX_UINT16}));
  TRY(UpdateForm(kMainForm, Page, kMainEndLabel));
  mMainPageIsBuilt = true;
  return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::AppendBootNext(OpcodeStream& Page) {
  OpcodeStream Options;
  const auto Offer = [&](EFI_STRING_ID Name, UINT32 Value) {
    Options.AppendOptionOpcode(Name, DefaultIf(Value == mCommitted.BootNext), EFI_IFR_TYPE_NUM_SIZE_32, Value);
  };
  for (UINT32 Index = 0; const LoadOptionRecord& Option : mMenus[kBootSide])
    Offer(TRY(mMainStrings.Add(Option.Description)), Index++);
  Offer(BmmText.NoBootNext, kNoBootNext);
  Page.AppendOneOfOpcode(QuestionFor(mBmmFakeNvData.BootNext, BmmText.BootNext, BmmText.BootNextHelp),
                         EFI_IFR_NUMERIC_SIZE_4, Options);
  return EFI_SUCCESS;
}

EFI_STATUS BootMaintenance::BuildDeletePage(BmmForm Form, OptionSide Side) {
  DropUnconfirmedDeletes(Side);
  OpcodeStream Page = BeginBmmPage(Form);
  for (UINTN Index = 0; Index < mMenus[Side].size(); ++Index) {
    const LoadOptionRecord& Option = mMenus[Side][Index];
    if (Side == kBootSide && Option.IsLegacy())
      continue;
    const EFI_STRING_ID Prompt = TRY(mPageStrings.Add(Option.Description));
    const EFI_STRING_ID Help = TRY(mPageStrings.Add(DevicePathToDisplayText(Option.FilePath)));
    Page.AppendCheckboxOpcode(
        QuestionFor(mBmmFakeNvData.DeleteChecks[Side][Index], Prompt, Help, EFI_IFR_FLAG_CALLBACK));
  }
  return AppendCommitDiscard(Form, Page);
}

EFI_STATUS BootMaintenance::BuildOrderListPage(BmmForm Form, OptionSide Side) {
  const OptionMenu& Menu = mMenus[Side];
  OrderArray& Order = mBmmFakeNvData.Order[Side];
  if (Order == mCommitted.Order[Side])
    FillOrderArray(Menu, Order);

  OpcodeStream Page = BeginBmmPage(Form), Options;
  for (const UINT32 Value : Order)
    if (const auto Index = IndexOfOption(Menu, Value - 1))
      Options.AppendOptionOpcode(TRY(mPageStrings.Add(Menu[*Index].Description)), 0, EFI_IFR_TYPE_NUM_SIZE_32, Value);
  if (!Menu.empty())
    Page.AppendOrderedListOpcode(QuestionFor(Order, BmmText.ChangeOrder, BmmText.ChangeOrder), 0, kMostEntries,
                                 Options);
  return AppendCommitDiscard(Form, Page);
}

EFI_STATUS BootMaintenance::BuildConsoleCheckPage(BmmForm Form, ConsoleRole Role) {
  OpcodeStream Page = BeginBmmPage(Form);
  for (UINTN Index = 0; Index < mConsoles.EntryCount(Role); ++Index) {
    const EFI_STRING_ID Name = TRY(mPageStrings.Add(DevicePathToDisplayText(mConsoles.EntryPath(Role, Index))));
    const UINT8& Check = mBmmFakeNvData.ConsoleChecks[Role][Index];
    Page.AppendCheckboxOpcode(QuestionFor(Check, Name, Name, EFI_IFR_FLAG_CALLBACK),
                              Check != 0 ? EFI_IFR_CHECKBOX_DEFAULT : 0);
  }
  return AppendCommitDiscard(Form, Page);
}

EFI_STATUS BootMaintenance::BuildConsoleModePage() {
  mBmmFakeNvData.ConsoleMode = FindTextModeBySize(*gST->ConOut, mSetupTextSize).value_or(mBmmFakeNvData.ConsoleMode);
  OpcodeStream Page = BeginBmmPage(kConsoleModeForm), Options;
  for (INT32 Mode = 0; Mode < gST->ConOut->Mode->MaxMode; ++Mode)
    if (const auto Size = TextModeSize(*gST->ConOut, Mode))
      Options.AppendOptionOpcode(TRY(mPageStrings.Add(Format(u"%d x %d", Size->Width, Size->Height))),
                                 DefaultIf(Mode == mBmmFakeNvData.ConsoleMode), EFI_IFR_TYPE_NUM_SIZE_16, Mode);
  TRY(Options.Status());
  if (!Options.Bytes().empty())
    Page.AppendOneOfOpcode(
        QuestionFor(mBmmFakeNvData.ConsoleMode, BmmText.SetMode, BmmText.SetMode, EFI_IFR_FLAG_RESET_REQUIRED),
        EFI_IFR_NUMERIC_SIZE_2, Options);
  return AppendCommitDiscard(kConsoleModeForm, Page);
}

EFI_STATUS BootMaintenance::BuildTerminalListPage() {
  OpcodeStream Page = BeginBmmPage(kTerminalsForm);
  for (UINTN Index = 0; Index < mConsoles.TerminalCount(); ++Index) {
    const EFI_STRING_ID Name = TRY(mPageStrings.Add(DevicePathToDisplayText(mConsoles.TerminalPath(Index))));
    AppendLink(Page, kFirstTerminal + Index, Name, BmmText.Blank, kTerminalForm);
  }
  return AppendCommitDiscard(kTerminalsForm, Page);
}

// It adds no strings, so those of the list that the user returns to stay as they are.
EFI_STATUS BootMaintenance::BuildTerminalPage(UINTN Index) {
  OpcodeStream Page = BeginBmmPage(kTerminalForm);
  for (const auto& Asked : kTerminalQuestions) {
    OpcodeStream Options;
    for (UINT8 Choice = 0; Choice < Asked.Count; ++Choice)
      Options.AppendOptionOpcode(Asked.FirstName + Choice * Asked.NameStep, DefaultIf(Choice == Asked.Default),
                                 EFI_IFR_TYPE_NUM_SIZE_8, Choice);
    Page.AppendOneOfOpcode(
        QuestionFor(mBmmFakeNvData.Terminals[Asked.Setting][Index], Asked.Prompt, Asked.Prompt, EFI_IFR_FLAG_CALLBACK),
        EFI_IFR_NUMERIC_SIZE_1, Options);
  }
  return AppendCommitDiscard(kTerminalForm, Page);
}
