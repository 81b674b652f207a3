// Whole transfers to and from a file of the host.
#include "platform/host/Descriptor.h"

#include <cerrno>

EFI_STATUS LastHostError() {
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP: return EFI_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EEXIST:
    case ENOTEMPTY:
    case ETXTBSY: return EFI_ACCESS_DENIED;
    case EROFS: return EFI_WRITE_PROTECTED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return EFI_VOLUME_FULL;
    case ENAMETOOLONG: return EFI_INVALID_PARAMETER;
    case EMFILE:
    case ENFILE:
    case ENOMEM: return EFI_OUT_OF_RESOURCES;
    default: return EFI_DEVICE_ERROR;
  }
}

Result<UINTN> ReadAt(int File, UINT64 Offset, UINTN Size, void* Buffer) {
  UINTN Done = 0;
  while (Done < Size) {
    const ssize_t Count = pread(File, static_cast<char*>(Buffer) + Done, Size - Done, Offset + Done);
    TRY(HostStatus(Count));
    if (Count == 0)
      break;
    Done += Count;
  }
  return Done;
}

EFI_STATUS WriteAt(int File, UINT64 Offset, UINTN Size, const void* Buffer) {
  for (UINTN Done = 0; Done < Size;) {
    const ssize_t Count = pwrite(File, static_cast<const char*>(Buffer) + Done, Size - Done, Offset + Done);
    TRY(HostStatus(Count));
    Done += Count;
  }
  return EFI_SUCCESS;
}
