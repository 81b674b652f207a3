// The boot maintenance form set, and its data as the variables have it.
#include "frontdesk/maintenance/BootMaintenance.h"

#include "frontdesk/bootmanager/AutoOptions.h"
#include "frontdesk/maintenance/BmmMessages.h"

namespace {

constexpr EFI_GUID kVendorGuid = "165A028F-0BB2-4B5F-8747-77592E3F6499"_guid;
constexpr UINT16 kDefaultTimeout = 10;
constexpr UINT8 kShortestDescription = 6, kLongestDescription = 75, kLongestOptionalData = 120;

constexpr auto Slot(UINT16 Form) { return Ifr::Join(Ifr::Label(Form), Ifr::Label(kEndLabel)); }
constexpr auto BuiltForm(UINT16 Form, EFI_STRING_ID Title) { return Ifr::Form(Form, Title, Slot(Form)); }
constexpr auto BackToMain(EFI_QUESTION_ID Id) {
  return Ifr::Goto({Id, BmmText.BackToMain, BmmText.BackToMain}, kMainForm);
}

constexpr auto Link(EFI_QUESTION_ID Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help, EFI_FORM_ID Destination) {
  return Ifr::Goto({.Id = Id, .Prompt = Prompt, .Help = Help, .Flags = EFI_IFR_FLAG_CALLBACK}, Destination);
}
constexpr auto Link(BmmForm Form, EFI_STRING_ID Prompt, EFI_STRING_ID Help) { return Link(Form, Prompt, Help, Form); }

constexpr auto DraftQuestions(OptionSide Side, EFI_QUESTION_ID DescriptionId, EFI_QUESTION_ID DataId) {
  const UINT16 Description = offsetof(BmmData, Draft) + Side * sizeof(OptionDraft);
  const UINT16 Data = Description + offsetof(OptionDraft, OptionalData);
  return Ifr::Join(
      Ifr::String({DescriptionId, BmmText.Description, BmmText.Blank, kBmmStore, Description, EFI_IFR_FLAG_CALLBACK},
                  kShortestDescription, kLongestDescription),
      Ifr::String({DataId, BmmText.OptionalData, BmmText.Blank, kBmmStore, Data, EFI_IFR_FLAG_CALLBACK}, 0,
                  kLongestOptionalData));
}

constexpr auto DraftActions(EFI_QUESTION_ID Commit, EFI_QUESTION_ID Discard) {
  return Ifr::Join(Ifr::Subtitle(BmmText.Blank), Ifr::Action({Commit, BmmText.Commit, BmmText.Blank}),
                   Ifr::Action({Discard, BmmText.Discard, BmmText.Blank}));
}

// The two gotos that open the file explorer lead, once that has closed, to the menu of their kind of option.
// clang-format off
constexpr auto kForms = Ifr::FormPackage(Ifr::FormSet(
    {kBmmFormSetGuid, BmmText.Title, BmmText.Help}, Ifr::Classes(FrontPageEntryClassGuid),
    Ifr::VarStore<BmmData>(kBmmStore, kBmmFormSetGuid, "BmmData"),
    Ifr::Form(kMainForm, BmmText.Title,
        Ifr::SuppressIf(Ifr::kAlways, Ifr::Action({kMainOpening, BmmText.Blank, BmmText.Blank})),
        Ifr::Label(kMainStartLabel), Ifr::Label(kMainEndLabel)),
    Ifr::Form(kBootOptionsForm, BmmText.BootOptions,
        BackToMain(1),
        Link(kAddBootForm, BmmText.AddBoot, BmmText.AddBootHelp, kBootOptionsForm),
        Link(kDeleteBootForm, BmmText.DeleteBoot, BmmText.BootChangeHelp),
        Link(kBootOrderForm, BmmText.BootOrder, BmmText.BootChangeHelp)),
    Ifr::Form(kDriverOptionsForm, BmmText.DriverOptions,
        BackToMain(2),
        Link(kAddDriverForm, BmmText.AddDriver, BmmText.AddDriverHelp),
        Link(kDeleteDriverForm, BmmText.DeleteDriver, BmmText.DriverChangeHelp),
        Link(kDriverOrderForm, BmmText.DriverOrder, BmmText.DriverChangeHelp)),
    Ifr::Form(kAddDriverForm, BmmText.AddDriver,
        BackToMain(3),
        Link(kAddDriverFileForm, BmmText.AddDriverFile, BmmText.AddDriverHelp, kDriverOptionsForm)),
    Ifr::Form(kAddBootForm, BmmText.NewBoot,
        Slot(kAddBootForm), Ifr::Subtitle(BmmText.Blank),
        DraftQuestions(kBootSide, kBootDescription, kBootOptionalData),
        DraftActions(kCommitNewBoot, kDiscardNewBoot)),
    Ifr::Form(kAddDriverFileForm, BmmText.NewDriver,
        Slot(kAddDriverFileForm), Ifr::Subtitle(BmmText.Blank),
        DraftQuestions(kDriverSide, kDriverDescription, kDriverOptionalData),
        Ifr::Checkbox({4, BmmText.Reconnect, BmmText.Reconnect, kBmmStore, offsetof(BmmData, ForceReconnect)},
                      EFI_IFR_CHECKBOX_DEFAULT),
        DraftActions(kCommitNewDriver, kDiscardNewDriver)),
    Ifr::Form(kConsolesForm, BmmText.Consoles,
        BackToMain(5),
        Link(kConsoleInputForm, BmmText.ConsoleInput, BmmText.ConsoleInputHelp),
        Link(kConsoleOutputForm, BmmText.ConsoleOutput, BmmText.ConsoleOutputHelp),
        Link(kStandardErrorForm, BmmText.StandardError, BmmText.StandardErrorHelp),
        Link(kConsoleModeForm, BmmText.ConsoleMode, BmmText.ConsoleModeHelp),
        Link(kTerminalsForm, BmmText.Terminals, BmmText.TerminalsHelp)),
    BuiltForm(kDeleteBootForm, BmmText.DeleteBoot),
    BuiltForm(kBootOrderForm, BmmText.BootOrder),
    BuiltForm(kDeleteDriverForm, BmmText.DeleteDriver),
    BuiltForm(kDriverOrderForm, BmmText.DriverOrder),
    BuiltForm(kConsoleInputForm, BmmText.ConsoleInput),
    BuiltForm(kConsoleOutputForm, BmmText.ConsoleOutput),
    BuiltForm(kStandardErrorForm, BmmText.StandardError),
    BuiltForm(kTerminalsForm, BmmText.Terminals),
    BuiltForm(kTerminalForm, BmmText.Terminal),
    BuiltForm(kConsoleModeForm, BmmText.ConsoleMode),
    // Reserved: these stay empty, and no goto leads to them.
    BuiltForm(0x100C, BmmText.AddBoot),
    BuiltForm(0x100D, BmmText.AddBoot),
    BuiltForm(0x100F, BmmText.AddDriverHandle),
    BuiltForm(0x1010, BmmText.NewDriver)));
// clang-format on

constexpr auto kStrings = StringPackages<kEnglishAndFrench, BmmMessages>();

}  // namespace

BootMaintenance::BootMaintenance(const VideoModes& Video, FileExplorer& Explorer)
    : FormSetOwner(kBmmFormSetGuid, kVendorGuid), mVideo(Video), mExplorer(Explorer) {}

EFI_STATUS BootMaintenance::Open() {
  TRY(Publish(kForms, kStrings));
  RefreshAutoBootOptions();
  TRY(mConsoles.BuildConsoleMenus(mBmmFakeNvData));
  mBmmFakeNvData.ConsoleMode = FindTextModeBySize(*gST->ConOut, mSetupTextSize).value_or(0);
  mBmmFakeNvData.ForceReconnect = TRUE;
  mCommitted = mBmmFakeNvData;
  ReloadMenus();  // Should it fail, it is tried again when the forms are entered.
  return EFI_SUCCESS;
}

// Whatever the user boots may write the variables too, so this is done whenever there may have been such a chance.
EFI_STATUS BootMaintenance::ReloadMenus() {
  for (const OptionSide Side : {kBootSide, kDriverSide}) {
    OptionMenu Menu = TRY(BuildOptionMenu(Side));
    const bool IsSame = IsSameMenu(Menu, mMenus[Side]);
    mMenus[Side] = std::move(Menu);
    if (IsSame)
      continue;
    if (!std::exchange(mBrowserIsBehind, true))
      mOutdated = mBmmFakeNvData;
    mOutdated.Order[Side] = mCommitted.Order[Side];
    for (BmmData* const Data : {&mBmmFakeNvData, &mCommitted}) {
      FillOrderArray(mMenus[Side], Data->Order[Side]);
      Data->DeleteChecks[Side] = Data->DeleteMarks[Side] = {};
    }
    if (Side == kBootSide) {
      mBmmFakeNvData.BootNext = mCommitted.BootNext = kNoBootNext;
      mMainPageIsBuilt = false;
    }
  }

  const auto Next = ReadVariable<UINT16>(u"BootNext", EFI_GLOBAL_VARIABLE);
  const UINT32 Index = Next ? IndexOfOption(mMenus[kBootSide], *Next).value_or(kNoBootNext) : kNoBootNext;
  if (Index != mCommitted.BootNext)
    mBmmFakeNvData.BootNext = mCommitted.BootNext = Index;
  const UINT16 Timeout = ReadVariable<UINT16>(u"Timeout", EFI_GLOBAL_VARIABLE).value_or(kDefaultTimeout);
  if (Timeout != mCommitted.Timeout)
    mBmmFakeNvData.Timeout = mCommitted.Timeout = Timeout;
  return EFI_SUCCESS;
}

// Choices go by position in a menu. Made in one that has changed since, they would hit other options.
void BootMaintenance::ForgetOutdatedChoices() {
  if (!mBrowserIsBehind)
    return;
  if (mBmmFakeNvData.BootNext == mOutdated.BootNext)
    mBmmFakeNvData.BootNext = mCommitted.BootNext;
  for (const OptionSide Side : {kBootSide, kDriverSide}) {
    if (mBmmFakeNvData.Order[Side] == mOutdated.Order[Side])
      mBmmFakeNvData.Order[Side] = mCommitted.Order[Side];
    if (mBmmFakeNvData.DeleteChecks[Side] == mOutdated.DeleteChecks[Side])
      mBmmFakeNvData.DeleteChecks[Side] = mBmmFakeNvData.DeleteMarks[Side] = {};
  }
}
