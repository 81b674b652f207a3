// The device manager: a goto to every driver's set-up form, those of network interfaces gathered by MAC address.
#pragma once

#include "frontdesk/common/FormSetLinks.h"
#include "frontdesk/common/FormSetOwner.h"

class DeviceManager final : FormSetOwner {
 public:
  DeviceManager();

  EFI_STATUS Open();

  // Fills the first form. The other two are filled as the user enters them.
  EFI_STATUS ListDevices();

 private:
  EFI_STATUS OnCallback(const FormEvent& Event) override;

  EFI_STATUS ListInterfaces();
  EFI_STATUS ListFormsOfInterface(const Text& Interface);

  PageStrings mDeviceStrings{Packages()};
  PageStrings mInterfaceStrings{Packages()};
  PageStrings mFormStrings{Packages()};
  Vector<Text> mInterfaces;  // By the texts under which they are listed.
};
