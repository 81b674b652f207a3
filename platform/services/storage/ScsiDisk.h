// A disk behind an extended SCSI pass-thru: one logical unit, read and written in blocks, which tells what it is
// through the disk information protocol.
#pragma once

#include "lib/base/DevicePath.h"
#include "lib/base/List.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/BlockIo.h"
#include "uefi/protocol/DiskInfo.h"
#include "uefi/protocol/ExtScsiPassThru.h"

class ScsiDisk : public EFI_BLOCK_IO_PROTOCOL, Pinned {
 public:
  ScsiDisk(EFI_EXT_SCSI_PASS_THRU_PROTOCOL& PassThru, const UINT8* Target, UINT64 Lun);

  // EFI_UNSUPPORTED for a unit that is not a disk. It learns the block size and the capacity.
  EFI_STATUS Probe();
  // A handle of its own under the controller, with the pass-thru's node on the controller's path.
  EFI_STATUS Publish(EFI_HANDLE Controller, EFI_HANDLE Driver);
  EFI_STATUS Withdraw();

  EFI_HANDLE Handle() const { return mPathInstalled.Handle(); }

  LIST_ENTRY Link{};

 private:
  struct Command;

  // What the unit answered to INQUIRY, for those who name disks.
  class Identity : public EFI_DISK_INFO_PROTOCOL {
   public:
    Identity();
    UINT8 Data[36]{};
    UINT32 Length = 0;

   private:
    EFI_STATUS Inquiry(void* Buffer, UINT32* Size);
    EFI_STATUS Identify(void* Buffer, UINT32* Size);
    EFI_STATUS SenseData(void* Buffer, UINT32* Size, UINT8* Count);
  };

  EFI_STATUS Reset(BOOLEAN ExtendedVerification);
  EFI_STATUS ReadBlocks(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, void* Buffer);
  EFI_STATUS WriteBlocks(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, const void* Buffer);
  EFI_STATUS FlushBlocks();

  EFI_STATUS CheckRequest(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, const void* Buffer) const;
  EFI_STATUS Transfer(bool IsWrite, EFI_LBA Lba, UINTN Blocks, UINT8* Buffer);
  EFI_STATUS ReadCapacity();
  // Runs a command, again while the unit reports a passing condition, and turns its end into a status.
  EFI_STATUS Run(Command& Request);
  EFI_STATUS RunOnce(Command& Request);

  EFI_EXT_SCSI_PASS_THRU_PROTOCOL& mPassThru;
  UINT8 mTarget[TARGET_MAX_BYTES];
  const UINT64 mLun;
  EFI_BLOCK_IO_MEDIA mMedia{};
  Identity mIdentity;
  DevicePath mPath;
  InstalledProtocol mPathInstalled;
  InstalledProtocol mBlockIoInstalled;
  InstalledProtocol mIdentityInstalled;
  OpenedProtocol<EFI_EXT_SCSI_PASS_THRU_PROTOCOL> mParent;
};
