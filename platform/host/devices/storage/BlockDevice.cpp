// The block I/O protocol on a file of the host (UEFI 13.9).
#include "platform/host/devices/storage/BlockDevice.h"

#include <fcntl.h>

#include <algorithm>

#include "lib/base/Protocol.h"

// Offers a file of the host as a disk of 512-byte blocks, or zeros where there is no file. The
// constructor fixes the description of the medium, for which Blocks must be at least 1, and
// derives ReadOnly from the mode in which the file was opened. Reads and writes pass CheckRequest
// before Faults counts them and before the file is touched.
BlockDevice::BlockDevice(UINT64 Blocks, Descriptor File)
    : EFI_BLOCK_IO_PROTOCOL{EFI_BLOCK_IO_PROTOCOL_REVISION3,     &mMedia,
                            Method<&BlockDevice::OnReset>,       Method<&BlockDevice::OnReadBlocks>,
                            Method<&BlockDevice::OnWriteBlocks>, Method<&BlockDevice::OnFlushBlocks>},
      mFile(std::move(File)),
      mMedia{.MediaPresent = TRUE,
             .ReadOnly = !mFile || (fcntl(mFile.Get(), F_GETFL) & O_ACCMODE) == O_RDONLY,
             .BlockSize = kBlockSize,
             .LastBlock = Blocks - 1,
             .LogicalBlocksPerPhysicalBlock = 1} {}

EFI_STATUS BlockDevice::OnReadBlocks(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, void* Buffer) {
  TRY(CheckRequest(MediaId, Lba, BufferSize, Buffer));
  // Returns before Strikes, so an empty request does not use up a count.
  if (BufferSize == 0)
    return EFI_SUCCESS;
  if (Faults.Read.Strikes())
    return EFI_DEVICE_ERROR;
  if (!mFile) {
    std::fill_n(static_cast<UINT8*>(Buffer), BufferSize, 0);
    return EFI_SUCCESS;
  }
  return ReadAt(mFile.Get(), Lba * kBlockSize, BufferSize, Buffer) == BufferSize ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

EFI_STATUS BlockDevice::OnWriteBlocks(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, const void* Buffer) {
  // Also turns away a device without a file, so mFile is valid from here on.
  if (mMedia.ReadOnly)
    return EFI_WRITE_PROTECTED;
  TRY(CheckRequest(MediaId, Lba, BufferSize, Buffer));
  if (BufferSize == 0)
    return EFI_SUCCESS;
  if (Faults.Write.Strikes() || EFI_ERROR(WriteAt(mFile.Get(), Lba * kBlockSize, BufferSize, Buffer)))
    return EFI_DEVICE_ERROR;
  return EFI_SUCCESS;
}

EFI_STATUS BlockDevice::OnFlushBlocks() {
  // A read-only medium has nothing to flush and perhaps no file.
  return Faults.Flush.Strikes() || (!mMedia.ReadOnly && fdatasync(mFile.Get()) != 0) ? EFI_DEVICE_ERROR : EFI_SUCCESS;
}

EFI_STATUS BlockDevice::CheckRequest(UINT32 MediaId, EFI_LBA Lba, UINTN BufferSize, const void* Buffer) const {
  if (!mMedia.MediaPresent)
    return EFI_NO_MEDIA;
  if (MediaId != mMedia.MediaId)
    return EFI_MEDIA_CHANGED;
  // Reading nothing is how a caller asks whether the medium is still the same.
  if (BufferSize == 0)
    return EFI_SUCCESS;
  if (BufferSize % kBlockSize != 0)
    return EFI_BAD_BUFFER_SIZE;
  // Lba is compared first so that the subtraction cannot wrap. With LastBlock 9 and Lba 8, two
  // blocks fit (9 - 8 + 1) and three do not.
  if (Buffer == nullptr || Lba > mMedia.LastBlock || BufferSize / kBlockSize > mMedia.LastBlock - Lba + 1)
    return EFI_INVALID_PARAMETER;
  return EFI_SUCCESS;
}
