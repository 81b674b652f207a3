// What each of Frontdesk's form sets is built on: a handle of its own, its configuration access and its package list.
#pragma once

#include "lib/base/DevicePath.h"
#include "lib/hii/FormHandle.h"
#include "lib/hii/Hii.h"
#include "lib/hii/OpcodeStream.h"
#include "uefi/protocol/HiiConfigAccess.h"

// A form set of this class gets a goto on the front page.
inline constexpr EFI_GUID FrontPageEntryClassGuid = "E58809F8-FBC1-48E2-883A-A30FDC4B441E"_guid;

// One call from the browser.
struct FormEvent {
  bool IsComplete() const { return Value != nullptr && Request != nullptr; }

  EFI_BROWSER_ACTION Action;
  EFI_QUESTION_ID Question;
  EFI_IFR_TYPE_VALUE* Value;
  EFI_BROWSER_ACTION_REQUEST* Request;
};

class FormSetOwner : public EFI_HII_CONFIG_ACCESS_PROTOCOL, Pinned {
 protected:
  FormSetOwner(const EFI_GUID& FormSet, const EFI_GUID& Vendor);
  ~FormSetOwner() = default;

  // EFI_ALREADY_STARTED when another Frontdesk is running, since the browser could not tell the two apart.
  EFI_STATUS Publish(ConstByteSpan Forms, ConstByteSpan Strings);

  EFI_HANDLE DriverHandle() const { return mHandle.Get(); }
  const PublishedPackageList& Packages() const { return mPackages; }

  // Page begins with the label after which it goes.
  EFI_STATUS UpdateForm(EFI_FORM_ID Form, const OpcodeStream& Page, UINT16 EndLabel = kEndLabel) const;

  // Returns when the user leaves. Form 0 is the first.
  Result<EFI_BROWSER_ACTION_REQUEST> SendForm(EFI_FORM_ID Form = 0) const;

  virtual EFI_STATUS OnCallback(const FormEvent& Event) = 0;

  // These two suit a form set that stores nothing.
  virtual EFI_STATUS OnExtractConfig(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results);
  virtual EFI_STATUS OnRouteConfig(const CHAR16* Configuration, const CHAR16** Progress);

 private:
  EFI_STATUS Dispatch(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID Question, UINT8 Type, EFI_IFR_TYPE_VALUE* Value,
                      EFI_BROWSER_ACTION_REQUEST* Request);

  const EFI_GUID mFormSet;
  const VendorDevicePath mPath;
  FormHandle mHandle;
  PublishedPackageList mPackages;
};
