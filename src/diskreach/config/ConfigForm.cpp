// Publishing the form set, its list of ports, and its exchanges with the browser.
#include "diskreach/config/ConfigForm.h"

#include "diskreach/config/PortStore.h"
#include "lib/base/Strings.h"
#include "lib/hii/Config.h"
#include "lib/hii/OpcodeStream.h"

namespace {

constinit Owned<IscsiFormPrivate> mForm;

// The form's data as the browser has them. They may hold a secret that has just been typed, so they are wiped.
struct BrowserData : ISCSI_CONFIG_IFR_NVDATA, Pinned {
  BrowserData() : ISCSI_CONFIG_IFR_NVDATA{} {}
  ~BrowserData() { WipeBytes(BytesOf(Store())); }
  ISCSI_CONFIG_IFR_NVDATA& Store() { return *this; }
};

}  // namespace

IscsiFormPrivate::IscsiFormPrivate()
    : EFI_HII_CONFIG_ACCESS_PROTOCOL{.ExtractConfig = Method<&IscsiFormPrivate::IscsiFormExtractConfig>,
                                     .RouteConfig = Method<&IscsiFormPrivate::IscsiFormRouteConfig>,
                                     .Callback = Method<&IscsiFormPrivate::IscsiFormCallback>} {}

EFI_STATUS IscsiFormPrivate::Publish() {
  TRY(mHandle.Create({}, kIscsiFormSetGuid, this));
  mPackages = TRY(PublishPackageList(kIscsiFormSetGuid, mHandle.Get(), {kIscsiStrings, kIscsiForms}));
  return EFI_SUCCESS;
}

EFI_STATUS IscsiFormPrivate::Withdraw() {
  mLoaded = nullptr;
  mPorts.Clear();
  mPackages = {};
  return mHandle.Destroy();
}

EFI_STATUS IscsiFormPrivate::RefreshPortList(EFI_HANDLE Controller, bool Add) {
  IscsiPortFormEntry* const Listed =
      mPorts.Find([Controller](const IscsiPortFormEntry& Entry) { return Entry.Controller == Controller; });
  if (Add && Listed != nullptr)
    return EFI_SUCCESS;
  if (Add)
    TRY(AddPort(Controller));
  else if (Listed != nullptr)
    RemovePort(*Listed);
  return RebuildPortList();
}

// A port without settings, or with settings that cannot be read, starts from the defaults.
EFI_STATUS IscsiFormPrivate::AddPort(EFI_HANDLE Controller) {
  Owned<IscsiPortFormEntry> Entry = TRY(Make<IscsiPortFormEntry>());
  Entry->Controller = Controller;
  Entry->Port = TRY(ReadPortIdentity(Controller));
  Entry->Settings = ReadPortSettings(Entry->Port).value_or(DefaultPortSettings(Entry->Port));
  Entry->Chap = ReadChapSettings(Entry->Port).value_or(IscsiChapSettings{});
  Entry->Title = TRY(StorePortString(u"Port %s", Entry->Port.MacText));
  Entry->Help = TRY(StorePortString(u"Set the iSCSI parameters on port %s", Entry->Port.MacText));
  mPorts.Append(std::move(Entry));
  return EFI_SUCCESS;
}

void IscsiFormPrivate::RemovePort(IscsiPortFormEntry& Entry) {
  if (mLoaded == &Entry)
    mLoaded = nullptr;
  // A string that cannot be kept for the next port is only lost.
  for (const EFI_STRING_ID Id : {Entry.Title, Entry.Help})
    if (Id != 0)
      static_cast<void>(mSpareStrings.Append(Id));
  mPorts.Remove(Entry);
}

Result<EFI_STRING_ID> IscsiFormPrivate::StorePortString(TextView Pattern, TextView PortName) {
  const EFI_STRING_ID Spare = mSpareStrings.empty() ? 0 : mSpareStrings.back();
  const EFI_STRING_ID Id = TRY(StoreHiiString(mPackages, Spare, TRY(Format(Pattern, PortName))));
  if (Spare != 0)
    mSpareStrings.TakeLast();
  return Id;
}

EFI_STATUS IscsiFormPrivate::RebuildPortList() {
  OpcodeStream Rows;
  Rows.AppendLabelOpcode(kPortListLabel);
  UINT16 Index = 0;
  for (const IscsiPortFormEntry& Entry : mPorts) {
    const EFI_QUESTION_ID Id = kFirstPortQuestion + Index++;
    Rows.AppendGotoOpcode({.Id = Id, .Prompt = Entry.Title, .Help = Entry.Help, .Flags = EFI_IFR_FLAG_CALLBACK},
                          kPortForm);
  }
  return UpdateFormBetweenLabels(mPackages, &kIscsiFormSetGuid, kMainForm, Rows);
}

EFI_STATUS IscsiFormPrivate::LoadPort(EFI_QUESTION_ID QuestionId, ISCSI_CONFIG_IFR_NVDATA& Data) {
  UINTN Index = QuestionId - kFirstPortQuestion;
  IscsiPortFormEntry* Entry = mPorts.First();
  for (; Entry != nullptr && Index > 0; --Index)
    Entry = mPorts.After(*Entry);
  if (Entry == nullptr)
    return EFI_NOT_FOUND;
  TRY(StoreHiiString(mPackages, IscsiFormText.PortTitle, TRY(Format(u"Port %s", Entry->Port.MacText))));
  mLoaded = Entry;
  FillPortFields(*Entry, Data);
  return EFI_SUCCESS;
}

EFI_STATUS IscsiFormPrivate::IscsiFormExtractConfig(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results) {
  TRY(CheckExtractRequest(kIscsiFormSetGuid, kIscsiStoreName, Request, Progress, Results));
  // The form works without the list, and a refresh that fails leaves every port's variables where they are.
  if (!std::exchange(mNicListRefreshed, true))
    RefreshNicList();
  BrowserData Data;
  if (mLoaded != nullptr)
    FillPortFields(*mLoaded, Data);
  FillInitiatorName(Data);
  return AnswerExtractRequest(kIscsiFormSetGuid, kIscsiStoreName, mHandle.Get(), BytesOf(Data.Store()), Request,
                              Progress, Results);
}

// The settings are kept by the callbacks, so what the browser submits is only acknowledged.
EFI_STATUS IscsiFormPrivate::IscsiFormRouteConfig(const CHAR16* Configuration, const CHAR16** Progress) {
  TRY(CheckRouteRequest(kIscsiFormSetGuid, kIscsiStoreName, Configuration, Progress));
  *Progress += BoundedView(Configuration).size();
  return EFI_SUCCESS;
}

EFI_STATUS IscsiFormPrivate::IscsiFormCallback(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, UINT8,
                                               EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  if (Action != EFI_BROWSER_ACTION_CHANGING && Action != EFI_BROWSER_ACTION_CHANGED)
    return EFI_UNSUPPORTED;
  return HandleFormAction(Action, QuestionId, ActionRequest);
}

// What is stored stays stored, whatever the browser is told after; what is only kept for a save is kept only when
// the browser can be shown it.
EFI_STATUS IscsiFormPrivate::HandleFormAction(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId,
                                              EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  // Only entering a port does anything before a change. The browser also asks this way whether a secret may be set
  // without the old one, and it may.
  const bool EntersPort = QuestionId >= kFirstPortQuestion;
  if ((Action == EFI_BROWSER_ACTION_CHANGING) != EntersPort)
    return EFI_SUCCESS;

  BrowserData Data;
  if (EFI_ERROR(FetchBrowserData(kIscsiFormSetGuid, kIscsiStoreName, BytesOf(Data.Store()))))
    return EFI_NOT_FOUND;
  const auto ShowBack = [&Data] { return PushBrowserData(kIscsiFormSetGuid, kIscsiStoreName, BytesOf(Data.Store())); };
  const auto Apply = [ActionRequest] {
    if (ActionRequest != nullptr)
      *ActionRequest = EFI_BROWSER_ACTION_REQUEST_FORM_APPLY;
  };

  if (EntersPort) {
    IscsiPortFormEntry* const Shown = mLoaded;
    TRY(LoadPort(QuestionId, Data));
    if (const EFI_STATUS Status = ShowBack(); EFI_ERROR(Status)) {
      mLoaded = Shown;
      return Status;
    }
    return EFI_SUCCESS;
  }
  if (QuestionId == kInitiatorNameQuestion) {
    // The name is the protocol's, not the port's, so the browser applies it at once, taken or not.
    Apply();
    TRY(ChangeInitiatorName(Data));
    ShowBack();
    return EFI_SUCCESS;
  }
  if (mLoaded == nullptr)
    return EFI_NOT_FOUND;
  if (QuestionId == kSaveQuestion) {
    TRY(SavePort(Data, *mLoaded));
    Apply();
    ShowBack();
    return EFI_SUCCESS;
  }
  return ChangeField(QuestionId, Data, *mLoaded);
}

// A field that the browser cannot be shown again is not taken either, or the entry would save what nobody saw.
EFI_STATUS IscsiFormPrivate::ChangeField(EFI_QUESTION_ID QuestionId, ISCSI_CONFIG_IFR_NVDATA& Data,
                                         IscsiPortFormEntry& Entry) {
  const IscsiPortSettings Settings = Entry.Settings;
  IscsiChapSettings Chap = Entry.Chap;
  const Finally Wipe([&] { WipeBytes(BytesOf(Chap)); });
  TRY(ChangePortField(QuestionId, Data, Entry));
  if (const EFI_STATUS Status = PushBrowserData(kIscsiFormSetGuid, kIscsiStoreName, BytesOf(Data)); EFI_ERROR(Status)) {
    Entry.Settings = Settings;
    Entry.Chap = Chap;
    return Status;
  }
  return EFI_SUCCESS;
}

EFI_STATUS PublishIscsiForm(EFI_HANDLE) {
  if (mForm)
    return EFI_ALREADY_STARTED;
  if (gHiiDatabase == nullptr || gHiiConfigRouting == nullptr)
    return EFI_NOT_FOUND;
  Owned<IscsiFormPrivate> Form = TRY(Make<IscsiFormPrivate>());
  TRY(Form->Publish());
  mForm = std::move(Form);
  return EFI_SUCCESS;
}

EFI_STATUS WithdrawIscsiForm() {
  if (!mForm)
    return EFI_SUCCESS;
  // A record whose protocol cannot be uninstalled must stay where the protocol points.
  TRY(mForm->Withdraw());
  mForm.Reset();
  return EFI_SUCCESS;
}

EFI_STATUS RefreshPortList(EFI_HANDLE Controller, bool Add) {
  return mForm ? mForm->RefreshPortList(Controller, Add) : EFI_NOT_READY;
}
