// The way from a bare system table to a running application, the same on both machines.
#pragma once

#include "platform/services/boot/FirmwareVolume.h"
#include "uefi/DevicePath.h"
#include "uefi/SystemTable.h"

// It uses no globals, because the host process makes one machine after another. The volume that it installs lives
// in this object, so the object must last as long as the machine does.
class Boot {
 public:
  // Parent is the loader's image handle.
  Boot(EFI_SYSTEM_TABLE& System, EFI_HANDLE Parent, FileSource& Source)
      : mServices(*System.BootServices),
        mRuntime(*System.RuntimeServices),
        mParent(Parent),
        mVolume(mServices, Source) {}
  Boot(const Boot&) = delete;
  Boot& operator=(const Boot&) = delete;

  // All of the steps below: the languages, the volume, the services, the drivers, the connections, and the application,
  // whose status it returns. A driver that fails to start does not keep the user from the application.
  EFI_STATUS Run(std::string_view Application, std::u16string_view Arguments = {});

  // Firmware always has a platform language, by which the images choose strings and collation. A stored choice stays.
  void EnsureLanguages();

  EFI_STATUS InstallVolume();

  // Starts each file of that kind that is present, and returns the first failure. Layers start as drivers.
  EFI_STATUS StartAll(FileKind Kind);

  void ConnectAll();

  // Name is a row of kFirmwareFiles, such as "Shell". EFI_NOT_FOUND when the file is absent.
  EFI_STATUS Load(std::string_view Name, EFI_HANDLE& Image);

  // The load options are "NAME.efi", then a blank and the arguments if there are any. Frontdesk is not started with
  // nothing to boot: without a boot order, the Shell is made its first option.
  EFI_STATUS StartApplication(std::string_view Name, std::u16string_view Arguments = {});

 private:
  struct {
    MEDIA_FW_VOL_DEVICE_PATH Volume{.FvName = kFirmwareVolumeName};
    END_DEVICE_PATH End;
  } mVolumePath;

  EFI_BOOT_SERVICES& mServices;
  EFI_RUNTIME_SERVICES& mRuntime;
  EFI_HANDLE mParent;
  FirmwareVolume mVolume;
};
