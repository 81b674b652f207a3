// A directory of the host as the FAT file system on the one partition of an ATA disk.
#include "platform/host/devices/storage/Volume.h"

#include <algorithm>
#include <cstring>

#include "lib/base/Protocol.h"
#include "platform/host/Unicode.h"
#include "platform/host/devices/storage/VolumeFile.h"

namespace {

// Publishes a host directory as a file system on a partition of a disk. The disk and the partition
// are block devices without a file, so their blocks read as zeros, and the contents are reached
// through the file system protocol and mTree instead. Attach finds a free place and installs both
// devices; OnOpenVolume then hands out VolumeFile objects, which mFiles owns.
constexpr UINT64 kLargestFile = MAX_UINT32;

// A partition of 1 GiB with the customary 1 MiB on either side.
constexpr UINT64 kMarginBlocks = 0x800;
constexpr UINT64 kPartitionBlocks = 0x20'0000;

// Stored boot options name a partition by its GUID, so this depends on nothing but the volume's place.
HARDDRIVE_DEVICE_PATH PartitionNode(UINT8 PciDevice) {
  HARDDRIVE_DEVICE_PATH Node{.PartitionNumber = 1,
                             .PartitionStart = kMarginBlocks,
                             .PartitionSize = kPartitionBlocks,
                             .MBRType = MBR_TYPE_EFI_PARTITION_TABLE_HEADER,
                             .SignatureType = SIGNATURE_TYPE_GUID};
  EFI_GUID Signature = "B7131C4B-70D1-4E5A-9C3F-5A1D00000000"_guid;
  // The last byte tells volumes apart: the first place gives 0, the next one 1.
  Signature.Data4[7] = PciDevice - kFirstVolumePciDevice;
  std::memcpy(&Node.Signature, &Signature, sizeof Signature);
  return Node;
}

}  // namespace

Volume::Volume(const std::filesystem::path& Directory)
    : EFI_SIMPLE_FILE_SYSTEM_PROTOCOL{EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_REVISION, Method<&Volume::OnOpenVolume>},
      mTree(Directory),
      mHostIsReadOnly(mTree.IsReadOnly()),
      mDisk(kPartitionBlocks + 2 * kMarginBlocks),
      mPartition(kPartitionBlocks) {
  mPartition.Media->LogicalPartition = TRUE;
}

// Defined here, where VolumeFile is a complete type, as the owning pointers in mFiles require.
Volume::~Volume() = default;

EFI_STATUS Volume::Attach(EFI_SYSTEM_TABLE& System) {
  EFI_BOOT_SERVICES& Boot = *System.BootServices;
  mRuntime = System.RuntimeServices;
  for (UINT8 PciDevice = kFirstVolumePciDevice; !mDiskPath || mDiskPath->IsTaken(Boot); ++PciDevice) {
    // The places for volumes end where the serial port's begins.
    if (PciDevice == kSerialPortPciDevice)
      return EFI_OUT_OF_RESOURCES;
    mDiskPath = HardwarePath(PciDevice, 0) / ATAPI_DEVICE_PATH{};
    mPartitionPath = *mDiskPath / PartitionNode(PciDevice);
  }
  // The disk's handle is not kept; mHandle is the partition's, which carries the file system.
  EFI_HANDLE DiskHandle = nullptr;
  TRY(mDiskPath->Install<EFI_BLOCK_IO_PROTOCOL>(Boot, DiskHandle, &mDisk));
  return mPartitionPath->Install<EFI_BLOCK_IO_PROTOCOL, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(Boot, mHandle, &mPartition,
                                                                                         this);
}

std::vector<std::string> Volume::OpenFiles() const {
  std::vector<std::string> Paths;
  for (const auto& [File, Owner] : mFiles)
    Paths.push_back(File->Path().empty() ? "\\" : ToUtf8(File->Path()));
  // mFiles is keyed by address, so its own order would tell nothing and could differ between runs.
  std::ranges::sort(Paths);
  return Paths;
}

EFI_STATUS Volume::OnOpenVolume(EFI_FILE_PROTOCOL** Root) {
  *Root = AddFile(mTree.Root(), true);
  return EFI_SUCCESS;
}

EFI_FILE_PROTOCOL* Volume::AddFile(NodePointer Node, bool Writable) {
  auto Owner = std::make_unique<VolumeFile>(*this, std::move(Node), Writable);
  // The address is taken before the pointer moves into the map, where it serves as the key.
  VolumeFile* const File = Owner.get();
  mFiles.emplace(File, std::move(Owner));
  return File;
}

VolumeSpace Volume::Space() const {
  VolumeSpace Space = mTree.Space();
  // A limit set by a test replaces the host's figure.
  Space.Free = Faults.FreeBytes.value_or(Space.Free);
  return Space;
}

// The host would make a sparse file of any size.
EFI_STATUS Volume::CheckRoom(UINT64 OldSize, UINT64 NewSize) const {
  // Shrinking always fits, and testing it first keeps the subtraction from wrapping. Growing from
  // 100 to 612 bytes needs 512 free.
  const bool Fits = NewSize <= OldSize || (NewSize <= kLargestFile && NewSize - OldSize <= Space().Free);
  return Fits ? EFI_SUCCESS : EFI_VOLUME_FULL;
}

void Volume::NoteResize(UINT64 OldSize, UINT64 NewSize) {
  // With 1000 bytes free, growing from 300 to 500 leaves 800, and shrinking back restores 1000.
  // Growth must have passed CheckRoom, or the count would wrap below zero.
  if (Faults.FreeBytes)
    *Faults.FreeBytes = *Faults.FreeBytes + OldSize - NewSize;
}
