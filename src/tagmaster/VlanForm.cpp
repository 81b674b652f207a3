// The form shows what the VLAN configuration protocol has, and its two actions change that at once.
#include "tagmaster/VlanForm.h"

#include "lib/base/Strings.h"
#include "lib/hii/Config.h"
#include "lib/hii/OpcodeStream.h"
#include "lib/net/Interface.h"
#include "tagmaster/FormLayout.h"

namespace {

constexpr UINTN kLongestHelp = 90;

// The VLAN's own interface, or the controller where it has none.
EFI_HANDLE InterfaceOfVlan(EFI_HANDLE Controller, UINT16 VlanId) {
  const auto Path = PlatDevicePathAppendNode(PlatDevicePathFromHandle(Controller), VLAN_DEVICE_PATH{.VlanId = VlanId});
  const auto Found = Path ? LocateDevicePath(EFI_DEVICE_PATH_PROTOCOL::Guid, *Path) : Failure(Path.error());
  return Found && Found->Rest.empty() ? Found->Handle : Controller;
}

}  // namespace

VlanFormContext::VlanFormContext(EFI_HANDLE Image, EFI_HANDLE Controller)
    : EFI_HII_CONFIG_ACCESS_PROTOCOL{.ExtractConfig = Method<&VlanFormContext::VlanFormExtractConfig>,
                                     .RouteConfig = Method<&VlanFormContext::VlanFormRouteConfig>,
                                     .Callback = Method<&VlanFormContext::VlanFormCallback>},
      mImage(Image),
      mController(Controller) {}

EFI_STATUS VlanFormContext::Open() {
  mVlanConfig = TRY(decltype(mVlanConfig)::Open(mController, mImage, mController, EFI_OPEN_PROTOCOL_BY_DRIVER));
  TRY(PublishVlanForm());
  Marker = TRY(InstalledProtocol::Install<VlanFormContext>(mController, this));
  return EFI_SUCCESS;
}

EFI_STATUS VlanFormContext::PublishVlanForm() {
  TRY(mHandle.Create(TRY(HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(mController)), kVlanFormSetGuid, this));
  TRY(TieFormToController());
  mPackages = TRY(PublishPackageList(kVlanFormSetGuid, DriverHandle(), {kVlanStrings, kVlanForms}));

  const Text Help = TRY(Format(u"VLAN Configuration (MAC:%s)", TRY(FormatMacString(mController))));
  for (const EFI_STRING_ID Id : {VlanText.FormSetHelp, VlanText.FormHelp})
    TRY(StoreHiiString(mPackages, Id, Help.View().substr(0, kLongestHelp)));
  return EFI_SUCCESS;
}

EFI_STATUS VlanFormContext::TieFormToController() {
  mTieToController =
      TRY(decltype(mVlanConfig)::Open(mController, mImage, DriverHandle(), EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER));
  return EFI_SUCCESS;
}

EFI_STATUS VlanFormContext::RemoveVlanForm() {
  mTieToController = {};
  if (const EFI_STATUS Status = mHandle.Destroy(); EFI_ERROR(Status)) {
    TieFormToController();
    return Status;
  }
  mPackages = {};
  return EFI_SUCCESS;
}

EFI_STATUS VlanFormContext::VlanFormExtractConfig(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results) {
  TRY(CheckExtractRequest(kVlanFormSetGuid, kVlanStoreName, Request, Progress, Results));
  const VlanNvData Empty{};
  return AnswerExtractRequest(kVlanFormSetGuid, kVlanStoreName, DriverHandle(), BytesOf(Empty), Request, Progress,
                              Results);
}

EFI_STATUS VlanFormContext::VlanFormRouteConfig(const CHAR16* Configuration, const CHAR16** Progress) {
  TRY(CheckRouteRequest(kVlanFormSetGuid, kVlanStoreName, Configuration, Progress));
  *Progress += BoundedView(Configuration).size();
  return EFI_SUCCESS;
}

EFI_STATUS VlanFormContext::VlanFormCallback(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, UINT8,
                                             EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  if (Action == EFI_BROWSER_ACTION_FORM_OPEN || Action == EFI_BROWSER_ACTION_FORM_CLOSE)
    return EFI_SUCCESS;
  if (Action == EFI_BROWSER_ACTION_CHANGING)
    return QuestionId == kEnterQuestion ? RebuildVlanList() : EFI_SUCCESS;
  if (Action != EFI_BROWSER_ACTION_CHANGED)
    return EFI_UNSUPPORTED;
  if (QuestionId != kAddQuestion && QuestionId != kRemoveQuestion)
    return EFI_SUCCESS;

  // Without the browser's data the fields would read as 0, and VLAN 0 would be added.
  VlanNvData Data{};
  TRY(FetchBrowserData(kVlanFormSetGuid, kVlanStoreName, BytesOf(Data)));
  const EFI_STATUS Status = QuestionId == kAddQuestion ? AddVlan(Data) : RemoveTickedVlans(Data);
  PushBrowserData(kVlanFormSetGuid, kVlanStoreName, BytesOf(Data));
  if (!EFI_ERROR(Status) && ActionRequest != nullptr)
    *ActionRequest = EFI_BROWSER_ACTION_REQUEST_FORM_APPLY;
  return Status;
}

// Ticks go by their place in the list, so whatever changes the list clears them.
EFI_STATUS VlanFormContext::AddVlan(VlanNvData& Data) {
  TRY(mVlanConfig->Set(mVlanConfig.Get(), Data.VlanId, Data.Priority));
  const EFI_STATUS Listed = RebuildVlanList();
  gBS->ConnectController(InterfaceOfVlan(mController, Data.VlanId), nullptr, nullptr, TRUE);
  Data = {};
  return Listed;
}

// One that is refused does not keep the others.
EFI_STATUS VlanFormContext::RemoveTickedVlans(VlanNvData& Data) {
  EFI_STATUS Refusal = EFI_SUCCESS;
  for (UINTN Index = 0; Index < mListed.size(); ++Index) {
    const EFI_STATUS Status =
        Data.Ticks[Index] ? mVlanConfig->Remove(mVlanConfig.Get(), mListed[Index].VlanId) : EFI_SUCCESS;
    Refusal = EFI_ERROR(Refusal) ? Refusal : Status;
  }
  std::ranges::fill(Data.Ticks, FALSE);
  TRY(RebuildVlanList());
  if (mListed.empty())
    gBS->ConnectController(mController, nullptr, nullptr, TRUE);
  return Refusal;
}

// After a failure nothing counts as listed, so that no tick can stand for another VLAN than its row shows.
EFI_STATUS VlanFormContext::RebuildVlanList() {
  mListed = {};
  UINT16 Count = 0;
  EFI_VLAN_FIND_DATA* Entries = nullptr;
  // Only "none" is an empty list; a list that could not be had is an error, not an empty one.
  if (const EFI_STATUS Status = mVlanConfig->Find(mVlanConfig.Get(), nullptr, &Count, &Entries);
      EFI_ERROR(Status) && Status != EFI_NOT_FOUND)
    return Status;
  auto Found = Entries ? Vector<EFI_VLAN_FIND_DATA>::Adopt(Entries, Count) : Vector<EFI_VLAN_FIND_DATA>();
  Found.Truncate(kMostListedVlans);
  mRowTexts.Rewind();

  OpcodeStream Rows;
  Rows.AppendLabelOpcode(kListLabel);
  for (UINTN Index = 0; Index < Found.size(); ++Index) {
    const EFI_STRING_ID Row =
        TRY(mRowTexts.Add(TRY(Format(u"  VLAN ID:%4d, Priority:%d", Found[Index].VlanId, Found[Index].Priority))));
    const UINT16 Offset = offsetof(VlanNvData, Ticks) + Index;
    Rows.AppendCheckboxOpcode({Offset, Row, VlanText.TickHelp, kVlanStore, Offset});
  }
  TRY(UpdateFormBetweenLabels(mPackages, &kVlanFormSetGuid, kListForm, Rows));
  mListed = std::move(Found);
  return EFI_SUCCESS;
}
