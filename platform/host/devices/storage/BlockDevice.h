// The block I/O protocol on a file of the host.
#pragma once

#include "platform/host/Descriptor.h"
#include "platform/host/devices/storage/Faults.h"
#include "uefi/protocol/BlockIo.h"

class BlockDevice : public EFI_BLOCK_IO_PROTOCOL {
 public:
  static constexpr UINT32 kBlockSize = 512;

  // Without a file, the blocks read as zeros and cannot be written.
  explicit BlockDevice(UINT64 Blocks, Descriptor File = Descriptor());

  TransferFaults Faults;

 private:
  EFI_STATUS OnReset(BOOLEAN) { return EFI_SUCCESS; }
  EFI_STATUS OnReadBlocks(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, void* Buffer);
  EFI_STATUS OnWriteBlocks(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, const void* Buffer);
  EFI_STATUS OnFlushBlocks();

  EFI_STATUS CheckRequest(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, const void* Buffer) const;

  Descriptor mFile;
  EFI_BLOCK_IO_MEDIA mMedia;
};
