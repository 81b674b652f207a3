// The driver for what a PI firmware's core would have: the DXE services table, the HOB list, CPU I/O and the
// device path protocols.
#include "lib/base/Function.h"
#include "lib/base/Protocol.h"
#include "platform/services/core/DevicePathProtocols.h"
#include "platform/services/io/CpuIo.h"
#include "platform/services/pcd/PlatformDatabase.h"
#include "uefi/DxeServices.h"
#include "uefi/Hob.h"

namespace {

DXE_SERVICES mDxeServices;

// No phase comes before the loader, so the hand-over is made here: the boot mode and the pre-boot settings.
struct {
  EFI_HOB_HANDOFF_INFO_TABLE Handoff;
  EFI_HOB_GUID_TYPE Settings;
  std::remove_const_t<decltype(kPreBootPcdDatabase)> SettingsData;
  EFI_HOB_GENERIC_HEADER End;
} mHobList;

InstalledProtocol mUtilities, mToText, mFromText, mCpuIo;

EFI_STATUS InstallDxeServices() {
  mDxeServices.Hdr = {DXE_SERVICES_SIGNATURE, DXE_SERVICES_REVISION, sizeof mDxeServices};
  std::ranges::fill(mDxeServices.SpaceServices, kUnsupported);
  std::ranges::fill(mDxeServices.LaterServices, kUnsupported);
  // The loader has started every driver of the volume.
  mDxeServices.Dispatch = [] { return EFI_NOT_FOUND; };
  RefreshTableHeaderCrc(mDxeServices.Hdr);
  return gBS->InstallConfigurationTable(&DXE_SERVICES::Guid, &mDxeServices);
}

EFI_STATUS InstallHobList() {
  mHobList.Handoff = {.Header = {EFI_HOB_TYPE_HANDOFF, sizeof mHobList.Handoff},
                      .Version = EFI_HOB_HANDOFF_TABLE_VERSION,
                      .BootMode = BOOT_WITH_FULL_CONFIGURATION,
                      .EfiEndOfHobList = reinterpret_cast<EFI_PHYSICAL_ADDRESS>(&mHobList.End)};
  mHobList.Settings = {{EFI_HOB_TYPE_GUID_EXTENSION, sizeof mHobList.Settings + sizeof mHobList.SettingsData},
                       kPcdDatabaseHobGuid};
  mHobList.SettingsData = kPreBootPcdDatabase;
  mHobList.End = {EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof mHobList.End};
  return gBS->InstallConfigurationTable(&HOB_LIST_GUID, &mHobList);
}

// Another's table may have taken the place of ours.
void RemoveTable(const EFI_GUID& Guid, const void* Table) {
  if (PlatConfigTableLookup(Guid) == Table)
    gBS->InstallConfigurationTable(&Guid, nullptr);
}

EFI_STATUS Unload(EFI_HANDLE) {
  for (InstalledProtocol* Protocol : {&mCpuIo, &mFromText, &mToText, &mUtilities})
    TRY(Protocol->Uninstall());
  RemoveTable(HOB_LIST_GUID, &mHobList);
  RemoveTable(DXE_SERVICES::Guid, &mDxeServices);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS CoreServicesEntry(EFI_HANDLE Image, EFI_SYSTEM_TABLE*) {
  Finally Undo([Image] { Unload(Image); });
  TRY(SetUnloadHandler(Unload));
  TRY(InstallDxeServices());
  TRY(InstallHobList());
  mUtilities = TRY(InstalledProtocol::Install<EFI_DEVICE_PATH_UTILITIES_PROTOCOL>(Image, &kDevicePathUtilities));
  mToText = TRY(InstalledProtocol::Install<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>(Image, &kDevicePathToText));
  mFromText = TRY(InstalledProtocol::Install<EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL>(Image, &kDevicePathFromText));
  mCpuIo = TRY(InstalledProtocol::Install<EFI_CPU_IO2_PROTOCOL>(Image, &kCpuIo));
  Undo.Dismiss();
  return EFI_SUCCESS;
}
