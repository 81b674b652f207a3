// A directory of the host as the FAT file system on the one partition of an ATA disk.
#pragma once

#include <unordered_map>

#include "platform/host/Device.h"
#include "platform/host/devices/HardwarePath.h"
#include "platform/host/devices/storage/BlockDevice.h"
#include "platform/host/devices/storage/FileTree.h"
#include "uefi/protocol/SimpleFileSystem.h"

class VolumeFile;

// The disk and the partition have block I/O, as the shell's maps and the boot manager expect, but their blocks are
// blank.
class Volume final : public Device, public EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
 public:
  explicit Volume(const std::filesystem::path& Directory);
  ~Volume() override;

  EFI_STATUS Attach(EFI_SYSTEM_TABLE& System) override;
  std::vector<std::string> OpenFiles() const override;

  // The partition's handle, which has the file system.
  EFI_HANDLE Handle() const { return mHandle; }

  VolumeFaults Faults;

 private:
  friend class VolumeFile;

  EFI_STATUS OnOpenVolume(EFI_FILE_PROTOCOL** Root);
  EFI_FILE_PROTOCOL* AddFile(NodePointer Node, bool Writable);

  bool IsReadOnly() const { return Faults.ReadOnly || mHostIsReadOnly; }
  VolumeSpace Space() const;
  EFI_STATUS CheckRoom(UINT64 OldSize, UINT64 NewSize) const;
  void NoteResize(UINT64 OldSize, UINT64 NewSize);

  FileTree mTree;
  bool mHostIsReadOnly;
  std::unordered_map<const VolumeFile*, std::unique_ptr<VolumeFile>> mFiles;
  EFI_RUNTIME_SERVICES* mRuntime = nullptr;

  BlockDevice mDisk;
  BlockDevice mPartition;
  std::optional<HardwarePath> mDiskPath;
  std::optional<HardwarePath> mPartitionPath;
  EFI_HANDLE mHandle = nullptr;
};
