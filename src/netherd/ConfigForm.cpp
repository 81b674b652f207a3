// Publishing the form, and its exchanges with the browser.
#include "netherd/ConfigForm.h"

#include "lib/hii/Config.h"
#include "netherd/FormSettings.h"
#include "netherd/Service.h"

namespace {

constexpr EFI_GUID kFormNodeGuid = "9FB1A1F3-3B71-4324-B39A-745CBB015FFF"_guid;
constexpr UINTN kLongestHelp = 63;

}  // namespace

ConfigForm::ConfigForm(Ip4ServiceContext& Service)
    : EFI_HII_CONFIG_ACCESS_PROTOCOL{.ExtractConfig = Method<&ConfigForm::Ip4ExtractConfig>,
                                     .RouteConfig = Method<&ConfigForm::Ip4RouteConfig>,
                                     .Callback = Method<&ConfigForm::Ip4Callback>},
      mService(Service) {}

EFI_STATUS ConfigForm::PublishConfig2Form() {
  const auto* const ControllerPath = TRY(HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(mService.Controller));
  TRY(mHandle.Create(ControllerPath, kFormNodeGuid, this));
  const EFI_HANDLE Child = mHandle.Get();
  mTieToController =
      TRY(OpenedProtocol<void>::Open(mService.Controller, mService.Image, Child, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER,
                                     EFI_MANAGED_NETWORK_PROTOCOL::ServiceBindingGuid));
  mPackages = TRY(PublishPackageList(kIp4FormSetGuid, Child, {kIp4Strings, kIp4Forms}));

  // Every interface has this form, so its help tells which one it is for.
  const Text Mac = TRY(Format(u"MAC:%s", mService.Config2.MacString()));
  const Text Help = TRY(Format(u"%s (%s)", TRY(LookupHiiString(mPackages, Ip4FormText.FormSetHelp)), Mac));
  TRY(StoreHiiString(mPackages, Ip4FormText.FormSetHelp, Help.View().substr(0, kLongestHelp)));
  return StatusOf(StoreHiiString(mPackages, Ip4FormText.Mac, Mac));
}

EFI_STATUS ConfigForm::Ip4ExtractConfig(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results) {
  TRY(CheckExtractRequest(kIp4FormSetGuid, kIp4StoreName, Request, Progress, Results));

  const IP4_CONFIG2_IFR_NVDATA Data = TRY(ShownSettings());
  return AnswerExtractRequest(kIp4FormSetGuid, kIp4StoreName, mHandle.Get(), BytesOf(Data), Request, Progress, Results);
}

EFI_STATUS ConfigForm::Ip4RouteConfig(const CHAR16* Configuration, const CHAR16** Progress) {
  TRY(CheckRouteRequest(kIp4FormSetGuid, kIp4StoreName, Configuration, Progress));

  IP4_CONFIG2_IFR_NVDATA Data{};
  UINTN Size = sizeof(Data);
  TRY(gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Configuration, BytesOf(Data).data(), &Size, Progress));
  return ApplyFormSettings(Data, TRY(ShownSettings()), mService.Config2);
}

EFI_STATUS ConfigForm::Ip4Callback(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, UINT8, EFI_IFR_TYPE_VALUE*,
                                   EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  if (Action != EFI_BROWSER_ACTION_CHANGED)
    return EFI_UNSUPPORTED;
  IP4_CONFIG2_IFR_NVDATA Data{};
  if (EFI_ERROR(FetchBrowserData(kIp4FormSetGuid, kIp4StoreName, BytesOf(Data))))
    return EFI_NOT_FOUND;
  const IP4_CONFIG2_IFR_NVDATA Shown = TRY(ShownSettings());
  if (QuestionId != kSaveQuestion)
    return CheckFormField(Data, Shown, QuestionId);

  if (ActionRequest == nullptr)
    return EFI_INVALID_PARAMETER;
  *ActionRequest = EFI_BROWSER_ACTION_REQUEST_SUBMIT;
  return ApplyFormSettings(Data, Shown, mService.Config2);
}

Result<IP4_CONFIG2_IFR_NVDATA> ConfigForm::ShownSettings() const {
  IP4_CONFIG2_IFR_NVDATA Data{};
  if (mService.DefaultInterface->Configured)
    TRY(ReadFormSettings(mService.Config2, Data));
  return Data;
}
