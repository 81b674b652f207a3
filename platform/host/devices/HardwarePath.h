// Where the host machine's devices appear to sit, and how each gets its handle.
#pragma once

#include <string>

#include "uefi/DevicePath.h"
#include "uefi/SystemTable.h"

// The bytes of a device path.
class HardwarePath {
 public:
  // A function of a device on the machine's one PCI bus.
  HardwarePath(UINT8 PciDevice, UINT8 PciFunction);

  template <typename Node>
  HardwarePath operator/(const Node& Last) const {
    HardwarePath Longer = *this;
    Longer.Append(Last);
    return Longer;
  }

  // With and without the end node.
  std::string_view Bytes() const { return mBytes; }
  std::string_view Nodes() const { return Bytes().substr(0, mBytes.size() - sizeof(EFI_DEVICE_PATH_PROTOCOL)); }

  bool IsTaken(EFI_BOOT_SERVICES& Boot) const;

  // Makes a handle with this path, which must stay where it is from then on, and with the protocols.
  template <typename... Protocols>
  EFI_STATUS Install(EFI_BOOT_SERVICES& Boot, EFI_HANDLE& Handle, const Protocols*... Interfaces) const {
    EFI_STATUS Status = Boot.InstallProtocolInterface(&Handle, &Get()->Guid, EFI_NATIVE_INTERFACE, Get());
    ((EFI_ERROR(Status)
          ? Status
          : Status = Boot.InstallProtocolInterface(&Handle, &Protocols::Guid, EFI_NATIVE_INTERFACE, Interfaces)),
     ...);
    return Status;
  }

 private:
  const EFI_DEVICE_PATH_PROTOCOL* Get() const {
    return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(mBytes.data());
  }

  template <typename Node>
  void Append(const Node& Last) {
    mBytes.insert(Nodes().size(), reinterpret_cast<const char*>(&Last), sizeof Last);
  }

  std::string mBytes;
};

// The shell numbers its maps in the order of their paths: so the first --disk is BLK0: and the first --volume FS0:.
inline constexpr UINT8 kDiskControllerPciDevice = 0x1;
inline constexpr UINT8 kFirstVolumePciDevice = 0x2;
inline constexpr UINT8 kNetworkPciDevice = 0x1E;
inline constexpr UINT8 kSerialPortPciDevice = 0x1F;
