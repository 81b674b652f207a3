// The machine's console: a terminal on a serial port, entered in the system table and the console variables.
#pragma once

#include "platform/host/Device.h"
#include "platform/host/devices/HardwarePath.h"
#include "platform/host/devices/console/SerialPort.h"
#include "platform/host/devices/console/TextInput.h"
#include "platform/host/devices/console/TextOutput.h"

class Console : public Device {
 public:
  explicit Console(Terminal& Terminal);

  EFI_STATUS Attach(EFI_SYSTEM_TABLE& System) override;
  void AddDescriptors(std::vector<pollfd>& Descriptors) override;
  void Poll() override;

 private:
  void ChoosePaths(std::string_view StoredConsoles);

  Terminal& mTerminal;
  TextOutput mOutput;
  TextInput mInput;
  SerialPort mPort;
  HardwarePath mPortPath;
  HardwarePath mTerminalPath;
};
