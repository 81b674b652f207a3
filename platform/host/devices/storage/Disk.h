// A file of the host as a SATA disk.
#pragma once

#include <filesystem>

#include "platform/host/Device.h"
#include "platform/host/devices/HardwarePath.h"
#include "platform/host/devices/storage/BlockDevice.h"

// A file that cannot be written is a read-only medium. Bytes after the last whole block are out of reach.
class Disk final : public Device, public BlockDevice {
 public:
  explicit Disk(const std::filesystem::path& File);

  EFI_STATUS Attach(EFI_SYSTEM_TABLE& System) override;

  EFI_HANDLE Handle() const { return mHandle; }

 private:
  std::optional<HardwarePath> mPath;
  EFI_HANDLE mHandle = nullptr;
};
