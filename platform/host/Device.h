// What the host machine asks of a device. A device sees the machine only through the system table.
#pragma once

#include <poll.h>

#include <string>
#include <vector>

#include "uefi/SystemTable.h"

// A device lasts as long as its machine, so it need not take back the handles, events or pool that Attach made.
// One that cannot be constructed throws a std::runtime_error whose text is the one line that the user reads.
class Device {
 public:
  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  virtual ~Device() = default;

  // Installs the device's protocols. A console also enters itself in the system table.
  virtual EFI_STATUS Attach(EFI_SYSTEM_TABLE& System) = 0;

  // Adds the descriptors that wake a waiting machine. One that Poll will not drain must be left out.
  virtual void AddDescriptors(std::vector<pollfd>& /*Descriptors*/) {}

  // The device's interrupt: it runs at TPL_NOTIFY whenever the machine wakes, and every millisecond while it works.
  virtual void Poll() {}

  // What images have left open on the device, one description each.
  virtual std::vector<std::string> OpenFiles() const { return {}; }
};
