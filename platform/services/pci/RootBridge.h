// A PCI root bridge whose configuration space is laid out as PCI Express's enhanced mechanism lays it out: 4 KiB for
// each function, 32 KiB for each device, 1 MiB for each bus. A machine says where those bytes come from.
#pragma once

#include <span>

#include "platform/services/io/AddressSpace.h"
#include "uefi/DevicePath.h"
#include "uefi/SystemTable.h"
#include "uefi/protocol/PciRootBridgeIo.h"

inline constexpr UINT32 kPciFunctionSpace = 0x1000;
inline constexpr UINT8 kPciLastDevice = 31;
inline constexpr UINT8 kPciLastFunction = 7;

// Where a function's register lies in the configuration space of the whole segment.
constexpr UINT64 PciSpaceOffset(UINT8 Bus, UINT8 Device, UINT8 Function, UINT32 Register = 0) {
  return UINT64{Bus} << 20 | UINT64{Device} << 15 | UINT64{Function} << 12 | Register;
}

// One range that the bridge decodes, as Configuration reports it.
struct PciWindow {
  UINT8 Type;  // ACPI_ADDRESS_SPACE_TYPE_*
  UINT64 First, Last;
};

class PciRootBridge : public EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL {
 public:
  static constexpr UINTN kMostWindows = 4;

  // The windows must hold one of buses, and the configuration space answers for those buses.
  PciRootBridge(UINT32 Segment, std::span<const PciWindow> Windows);
  PciRootBridge(const PciRootBridge&) = delete;
  PciRootBridge& operator=(const PciRootBridge&) = delete;
  virtual ~PciRootBridge() = default;

  // On a new handle, whose device path is PciRoot(Segment).
  EFI_STATUS Install(EFI_BOOT_SERVICES& Boot);
  EFI_HANDLE Handle() const { return mHandle; }

 protected:
  // Offsets as PciSpaceOffset gives them, aligned to the size, which is 1, 2, 4 or 8.
  virtual UINT64 LoadConfiguration(UINT64 Offset, UINTN Size) = 0;
  virtual void StoreConfiguration(UINT64 Offset, UINTN Size, UINT64 Value) = 0;

 private:
  template <Transfer Direction>
  EFI_STATUS AccessConfiguration(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH Width, UINT64 Address, UINTN Count,
                                 void* Buffer);
  EFI_STATUS GetAttributes(UINT64* Supports, UINT64* Attributes);
  EFI_STATUS Configuration(void** Resources);

  struct [[gnu::packed]] Descriptors {
    EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR Ranges[kMostWindows];
    EFI_ACPI_END_TAG_DESCRIPTOR End;
  };
  struct [[gnu::packed]] RootPath {
    ACPI_HID_DEVICE_PATH Root;
    EFI_DEVICE_PATH_PROTOCOL End{END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, sizeof End};
  };

  Descriptors mDescriptors{};
  RootPath mPath;
  UINT8 mFirstBus = 0, mLastBus = 0;
  EFI_HANDLE mHandle = nullptr;
};
