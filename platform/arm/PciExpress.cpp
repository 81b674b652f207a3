// The virt machine's host bridge: its configuration space is memory-mapped (ECAM) for buses 0 to 255, and it
// forwards two memory windows and the I/O ports, which lie behind a window of their own.
#include "platform/arm/PciExpress.h"

#include "lib/base/Services.h"
#include "platform/services/pci/RootBridge.h"

namespace {

constexpr EFI_PHYSICAL_ADDRESS kConfigurationWindow = 0x40'1000'0000;

constexpr PciWindow kWindows[] = {
    {ACPI_ADDRESS_SPACE_TYPE_BUS, 0, 0xFF},
    {ACPI_ADDRESS_SPACE_TYPE_MEM, 0x1000'0000, 0x3EFE'FFFF},
    {ACPI_ADDRESS_SPACE_TYPE_MEM, 0x80'0000'0000, 0xFF'FFFF'FFFF},
    {ACPI_ADDRESS_SPACE_TYPE_IO, 0, kIoPortCount - 1},
};

class HostBridge final : public PciRootBridge {
 public:
  HostBridge() : PciRootBridge(/*Segment=*/0, kWindows) {}

 private:
  UINT64 LoadConfiguration(UINT64 Offset, UINTN Size) override {
    return PlatMmioRead(kConfigurationWindow + Offset, Size);
  }
  void StoreConfiguration(UINT64 Offset, UINTN Size, UINT64 Value) override {
    PlatMmioWrite(kConfigurationWindow + Offset, Size, Value);
  }
};

}  // namespace

EFI_STATUS InstallPciRootBridge() {
  static HostBridge Bridge;
  return Bridge.Install(*gBS);
}
