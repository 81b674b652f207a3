// The handle on which a form set is published: a vendor node's device path, and the owner's configuration access.
#pragma once

#include "lib/base/DevicePath.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/HiiConfigAccess.h"

// The handle goes with its owner.
class FormHandle {
 public:
  // Parent is the path of the device that the form is about, or no path.
  EFI_STATUS Create(DevicePathView Parent, const EFI_GUID& Vendor, const EFI_HII_CONFIG_ACCESS_PROTOCOL* Access) {
    mPath = TRY(PlatDevicePathAppendNode(Parent, VENDOR_DEVICE_PATH{.Guid = Vendor}));
    mInstalledPath = TRY(InstalledProtocol::Install<EFI_DEVICE_PATH_PROTOCOL>(nullptr, mPath.Raw()));
    mInstalledAccess = TRY(InstalledProtocol::Install<EFI_HII_CONFIG_ACCESS_PROTOCOL>(Get(), Access));
    return EFI_SUCCESS;
  }

  // Fails while a driver that will not stop uses the handle.
  EFI_STATUS Destroy() {
    TRY(mInstalledAccess.Uninstall());
    return mInstalledPath.Uninstall();
  }

  EFI_HANDLE Get() const { return mInstalledPath.Handle(); }

 private:
  DevicePath mPath;
  InstalledProtocol mInstalledPath;
  InstalledProtocol mInstalledAccess;
};
