// Publishing the form, and its exchanges with the browser.
#include "netherd/ConfigForm.h"

#include "lib/base/Strings.h"
#include "lib/hii/Config.h"
#include "netherd/FormSettings.h"
#include "netherd/Service.h"

namespace {

constexpr VENDOR_DEVICE_PATH kFormNode{.Guid = "9FB1A1F3-3B71-4324-B39A-745CBB015FFF"_guid};
constexpr UINTN kLongestHelp = 63;

}  // namespace

ConfigForm::ConfigForm(Ip4ServiceContext& Service)
    : EFI_HII_CONFIG_ACCESS_PROTOCOL{.ExtractConfig = Method<&ConfigForm::Ip4ExtractConfig>,
                                     .RouteConfig = Method<&ConfigForm::Ip4RouteConfig>,
                                     .Callback = Method<&ConfigForm::Ip4Callback>},
      mService(Service) {}

EFI_STATUS ConfigForm::PublishConfig2Form() {
  const auto* const ControllerPath = TRY(HandleProtocol<EFI_DEVICE_PATH_PROTOCOL>(mService.Controller));
  mPath = TRY(PlatDevicePathAppendNode(ControllerPath, kFormNode));
  mInstalledPath = TRY(InstalledProtocol::Install<EFI_DEVICE_PATH_PROTOCOL>(nullptr, mPath.Raw()));
  const EFI_HANDLE Child = mInstalledPath.Handle();
  mInstalledAccess = TRY(InstalledProtocol::Install<EFI_HII_CONFIG_ACCESS_PROTOCOL>(Child, this));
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
  if (Progress == nullptr || Results == nullptr)
    return EFI_INVALID_PARAMETER;
  *Progress = Request;
  const TextView Asked = BoundedView(Request);
  if (Request != nullptr && !ConfigHeaderMatches(Asked, kIp4FormSetGuid, kIp4StoreName))
    return EFI_NOT_FOUND;

  IP4_CONFIG2_IFR_NVDATA Data{};
  if (mService.DefaultInterface->Configured)
    TRY(ReadFormSettings(mService.Config2, Data));
  const auto Convert = [&](const CHAR16* Elements) {
    return gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Elements, BytesOf(Data).data(), sizeof(Data), Results,
                                            Progress);
  };
  if (Asked.contains(u"OFFSET"))
    return Convert(Request);

  const Text Header = TRY(BuildConfigHeader(kIp4FormSetGuid, kIp4StoreName, mInstalledPath.Handle()));
  const Text Whole = TRY(WholeBlockRequest(Header, sizeof(Data)));
  const EFI_STATUS Status = Convert(Whole.CStr());
  *Progress = Request != nullptr ? Request + Asked.size() : nullptr;
  return Status;
}

EFI_STATUS ConfigForm::Ip4RouteConfig(const CHAR16* Configuration, const CHAR16** Progress) {
  if (Configuration == nullptr || Progress == nullptr)
    return EFI_INVALID_PARAMETER;
  *Progress = Configuration;
  if (!ConfigHeaderMatches(Configuration, kIp4FormSetGuid, kIp4StoreName))
    return EFI_NOT_FOUND;

  IP4_CONFIG2_IFR_NVDATA Data{};
  UINTN Size = sizeof(Data);
  TRY(gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Configuration, BytesOf(Data).data(), &Size, Progress));
  return ApplyFormSettings(Data, mService.Config2);
}

EFI_STATUS ConfigForm::Ip4Callback(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, UINT8, EFI_IFR_TYPE_VALUE*,
                                   EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  if (Action != EFI_BROWSER_ACTION_CHANGED)
    return EFI_UNSUPPORTED;
  IP4_CONFIG2_IFR_NVDATA Data{};
  if (EFI_ERROR(FetchBrowserData(kIp4FormSetGuid, kIp4StoreName, BytesOf(Data))))
    return EFI_NOT_FOUND;
  if (QuestionId != kSaveQuestion)
    return CheckFormField(Data, QuestionId);

  if (ActionRequest == nullptr)
    return EFI_INVALID_PARAMETER;
  *ActionRequest = EFI_BROWSER_ACTION_REQUEST_SUBMIT;
  return ApplyFormSettings(Data, mService.Config2);
}
