// An interface's form in the setup, on a child handle of the controller.
#pragma once

#include "lib/hii/FormHandle.h"
#include "lib/hii/Hii.h"
#include "netherd/FormLayout.h"

class Ip4ServiceContext;

// What has been published goes with the form.
class ConfigForm : public EFI_HII_CONFIG_ACCESS_PROTOCOL, Pinned {
 public:
  explicit ConfigForm(Ip4ServiceContext& Service);

  EFI_STATUS PublishConfig2Form();

 private:
  EFI_STATUS Ip4ExtractConfig(const CHAR16* Request, const CHAR16** Progress, CHAR16** Results);
  EFI_STATUS Ip4RouteConfig(const CHAR16* Configuration, const CHAR16** Progress);
  EFI_STATUS Ip4Callback(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, UINT8 Type, EFI_IFR_TYPE_VALUE* Value,
                         EFI_BROWSER_ACTION_REQUEST* ActionRequest);

  // The settings in force, as the form shows them.
  Result<IP4_CONFIG2_IFR_NVDATA> ShownSettings() const;

  Ip4ServiceContext& mService;
  FormHandle mHandle;
  OpenedProtocol<void> mTieToController;
  PublishedPackageList mPackages;
};
