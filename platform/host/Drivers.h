// Connecting drivers to controllers and disconnecting them (UEFI 7.3.12, 7.3.13).
#pragma once

#include <vector>

#include "uefi/Status.h"

class Machine;

class DriverServices {
 public:
  explicit DriverServices(Machine& Host) : mMachine(Host) {}

  EFI_STATUS ConnectController(EFI_HANDLE Controller, const EFI_HANDLE* Preferred,
                               const EFI_DEVICE_PATH_PROTOCOL* RemainingPath, BOOLEAN Recursive);
  EFI_STATUS DisconnectController(EFI_HANDLE Controller, EFI_HANDLE Driver, EFI_HANDLE Child);

 private:
  std::vector<EFI_HANDLE> RankBindings(EFI_HANDLE Controller, const EFI_HANDLE* Preferred);
  bool StartDrivers(EFI_HANDLE Controller, const EFI_HANDLE* Preferred, const EFI_DEVICE_PATH_PROTOCOL* RemainingPath);
  EFI_STATUS StopDriver(EFI_HANDLE Controller, EFI_HANDLE Driver, EFI_HANDLE Child);
  std::vector<EFI_HANDLE> ChildrenOf(EFI_HANDLE Controller, EFI_HANDLE Driver) const;

  Machine& mMachine;
  std::vector<EFI_HANDLE> mConnecting;  // the controllers whose children are being connected
};
