// PCI functions as `lspci -x`, `-xxx` or `-xxxx` printed them, each segment behind a root bridge of its own.
#pragma once

#include <map>
#include <memory>
#include <string_view>

#include "platform/host/Device.h"
#include "platform/services/pci/RootBridge.h"

class PciDump : public Device {
 public:
  // The whole configuration space of a function, of which the dump gave the first bytes.
  using FunctionBytes = std::array<UINT8, kPciFunctionSpace>;

  // Listing is the text of the file named Source, which the complaints name.
  PciDump(std::string_view Listing, const std::string& Source);
  static std::unique_ptr<PciDump> FromFile(const std::string& DumpFile);
  ~PciDump() override;

  EFI_STATUS Attach(EFI_SYSTEM_TABLE& System) override;

 private:
  class Bridge;

  // By segment, then by the function's place in the segment's configuration space.
  std::map<UINT32, std::map<UINT64, FunctionBytes>> mSegments;
  std::vector<std::unique_ptr<Bridge>> mBridges;
};
