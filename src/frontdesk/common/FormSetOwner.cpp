// Publishing, updating and showing a form set.
#include "frontdesk/common/FormSetOwner.h"

#include "uefi/protocol/FormBrowser2.h"

FormSetOwner::FormSetOwner(const EFI_GUID& FormSet, const EFI_GUID& Vendor)
    : EFI_HII_CONFIG_ACCESS_PROTOCOL{.ExtractConfig = Method<&FormSetOwner::OnExtractConfig>,
                                     .RouteConfig = Method<&FormSetOwner::OnRouteConfig>,
                                     .Callback = Method<&FormSetOwner::Dispatch>},
      mFormSet(FormSet),
      mPath{.Vendor = {.Guid = Vendor}} {}

EFI_STATUS FormSetOwner::Publish(ConstByteSpan Forms, ConstByteSpan Strings) {
  const auto Twin = LocateDevicePath(EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid, mPath.Raw());
  if (Twin && Twin->Rest.empty())
    return EFI_ALREADY_STARTED;
  TRY(mHandle.Create({}, mPath.Vendor.Guid, this));
  mPackages = TRY(PublishPackageList(mFormSet, DriverHandle(), {Forms, Strings}));
  return EFI_SUCCESS;
}

EFI_STATUS FormSetOwner::UpdateForm(EFI_FORM_ID Form, const OpcodeStream& Page, UINT16 EndLabel) const {
  return UpdateFormBetweenLabels(mPackages, &mFormSet, Form, Page, EndLabel);
}

Result<EFI_BROWSER_ACTION_REQUEST> FormSetOwner::SendForm(EFI_FORM_ID Form) const {
  auto* const Browser = TRY(LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>());
  const EFI_HII_HANDLE Handle = mPackages;
  EFI_BROWSER_ACTION_REQUEST Request = EFI_BROWSER_ACTION_REQUEST_NONE;
  TRY(Browser->SendForm(Browser, &Handle, 1, &mFormSet, Form, nullptr, &Request));
  return Request;
}

EFI_STATUS FormSetOwner::OnExtractConfig(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results) {
  if (Progress == nullptr || Results == nullptr)
    return EFI_INVALID_PARAMETER;
  *Progress = Request;
  return EFI_NOT_FOUND;
}

EFI_STATUS FormSetOwner::OnRouteConfig(const CHAR16* Configuration, const CHAR16** Progress) {
  if (Configuration == nullptr || Progress == nullptr)
    return EFI_INVALID_PARAMETER;
  *Progress = Configuration;
  return EFI_NOT_FOUND;
}

EFI_STATUS FormSetOwner::Dispatch(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID Question, UINT8, EFI_IFR_TYPE_VALUE* Value,
                                  EFI_BROWSER_ACTION_REQUEST* Request) {
  return OnCallback({Action, Question, Value, Request});
}
