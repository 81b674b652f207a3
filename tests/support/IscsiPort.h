// A port's iSCSI settings as its two variables, named by the port's MAC text, and "I_NAME" hold them. They are laid
// out byte by byte here, so that a test does not take the driver's own word for the format that it stores.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/support/IscsiTarget.h"
#include "uefi/protocol/BlockIo.h"

struct IscsiPortSetup {
  static constexpr EFI_GUID kSettingsVendor = "59324945-EC44-4C0D-B1CD-9DB139DF070C"_guid;  // And of "I_NAME".
  static constexpr EFI_GUID kChapVendor = "786EC0AC-65AE-4D1B-B137-0D110A483797"_guid;
  // The host machine's first adapter, and QEMU's.
  static constexpr const char* kFirstMacText = "52-54-00-12-34-56";

  enum Authentication : UINT8 { kNoChap = 0, kOneWayChap = 1, kMutualChap = 2 };

  std::string InitiatorName = "iqn.2026-01.test.brimwick:initiator";
  bool Enabled = true;
  bool InitiatorByDhcp = false;
  std::array<UINT8, 4> InitiatorAddress{192, 168, 77, 2};
  std::array<UINT8, 4> SubnetMask{255, 255, 255, 0};
  std::array<UINT8, 4> Gateway{};
  bool TargetByDhcp = false;
  std::string TargetName = IscsiTarget::kName;
  std::array<UINT8, 4> TargetAddress{192, 168, 77, 1};
  UINT16 TargetPort = IscsiTarget::kPort;
  std::array<UINT8, 8> BootLun{0, IscsiTarget::kLun};  // Four big-endian groups: "1".
  std::array<UINT8, 6> Isid{0x12, 0x54, 0x00, 0x12, 0x34, 0x56};
  Authentication Chap = kNoChap;
  std::string ChapName, ChapSecret, ReverseChapName, ReverseChapSecret;

  std::vector<UINT8> SettingsBytes() const;
  std::vector<UINT8> ChapBytes() const;

  // Writes "I_NAME" and the port's two variables through the variable services of the machine at hand.
  void Store(const std::string& MacText = kFirstMacText) const;
  // The Shell lines that write the same, for a machine whose variables a test cannot reach.
  std::string SetvarLines(const std::string& MacText = kFirstMacText) const;
};

// The disk that a port made of its target's logical unit, once it has logged in; nullptr before.
EFI_BLOCK_IO_PROTOCOL* FindIscsiDisk();
