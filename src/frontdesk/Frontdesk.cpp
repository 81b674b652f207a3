// Frontdesk's entry point: publishes the form sets, shows the front page once, and puts everything back.
#include "frontdesk/bootlist/BootList.h"
#include "frontdesk/bootmanager/AutoOptions.h"
#include "frontdesk/bootmanager/Booting.h"
#include "frontdesk/bootmanager/Connect.h"
#include "frontdesk/bootmanager/Reporting.h"
#include "frontdesk/common/Font.h"
#include "frontdesk/devicemanager/DeviceManager.h"
#include "frontdesk/frontpage/FrontPage.h"
#include "frontdesk/maintenance/BootMaintenance.h"
#include "uefi/protocol/FormBrowser2.h"

namespace {

constexpr EFI_GUID kFontListGuid = "78941450-90AB-4FB1-B75F-589214E24A0C"_guid;
constexpr EFI_GUID kStringListGuid = "136A3048-752A-4BF6-A757-0936119538ED"_guid;

// The form sets that lie behind the front page. It finds them in the database, as it does anyone else's.
struct UiLibraries {
  EFI_STATUS RunUiLibraryConstructors() {
    TRY(Explorer.Open());
    TRY(Devices.Open());
    TRY(Options.Open());
    return Maintenance.Open();
  }

  VideoModes Video;
  FileExplorer Explorer;
  DeviceManager Devices;
  BootList Options{Video};
  BootMaintenance Maintenance{Video, Explorer};
};

EFI_STATUS ShowFrontPage() {
  if (!LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>())
    return EFI_SUCCESS;
  if (TRY(FrontPage().Show()) == EFI_BROWSER_ACTION_REQUEST_RESET)
    AnnounceAndReset();
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS FrontdeskEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  LocateHiiServices();
  const auto Libraries = TRY(Make<UiLibraries>());
  TRY(Libraries->RunUiLibraryConstructors());

  gBS->SetWatchdogTimer(0, 0, 0, nullptr);
  gST->ConOut->ClearScreen(gST->ConOut);
  const auto Font = TRY(PublishPackageList(kFontListGuid, ImageHandle, {FontPackage()}));
  const auto Strings = TRY(PublishPackageList(kStringListGuid, ImageHandle, {FrontPageStrings()}));

  Libraries->Video.SwitchToSetup();
  const Finally Restore([&] { Libraries->Video.SwitchToBoot(); });
  EmitStatusCode(EFI_PROGRESS_CODE, kCodeUserSetup);
  ConnectEveryHandle();
  RefreshAutoBootOptions();
  ClearBootLogo();
  Libraries->Devices.ListDevices();  // Only now have all drivers published their forms.
  return ShowFrontPage();
}
