// A file of the host as a SATA disk.
#include "platform/host/devices/storage/Disk.h"

#include <fcntl.h>

#include <system_error>

namespace {

// Presents an image file as a SATA disk on the first free port. The constructor opens the file
// twice, briefly to measure it and again to keep.
constexpr UINT16 kNoPortMultiplier = 0xFFFF;

Descriptor OpenImage(const std::filesystem::path& Path) {
  Descriptor File(open(Path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  // The fallback makes the medium read-only. A directory is left out because it would open for
  // reading.
  if (!File && errno != EISDIR)
    File = Descriptor(open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!File)
    throw std::system_error(errno, std::generic_category(), Path);
  return File;
}

UINT64 CountBlocks(const std::filesystem::path& Path) {
  // A failed seek gives -1, which the size test catches too. 1300 bytes make 2 blocks.
  const off_t Size = lseek(OpenImage(Path).Get(), 0, SEEK_END);
  if (Size < BlockDevice::kBlockSize)
    throw std::runtime_error(Path.string() + ": a disk needs at least one block of 512 bytes");
  return Size / BlockDevice::kBlockSize;
}

}  // namespace

Disk::Disk(const std::filesystem::path& File) : BlockDevice(CountBlocks(File), OpenImage(File)) {}

EFI_STATUS Disk::Attach(EFI_SYSTEM_TABLE& System) {
  for (UINT16 Port = 0; !mPath || mPath->IsTaken(*System.BootServices); ++Port) {
    mPath = HardwarePath(kDiskControllerPciDevice, 0) /
            SATA_DEVICE_PATH{.HBAPortNumber = Port, .PortMultiplierPortNumber = kNoPortMultiplier};
  }
  return mPath->Install<EFI_BLOCK_IO_PROTOCOL>(*System.BootServices, mHandle, this);
}
