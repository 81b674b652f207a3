// Open files: their owner, and the operations that take more than one call of the file protocol.
#pragma once

#include "lib/base/Vector.h"
#include "uefi/protocol/SimpleFileSystem.h"

inline constexpr UINT64 kOpenToRead = EFI_FILE_MODE_READ;
inline constexpr UINT64 kOpenToWrite = kOpenToRead | EFI_FILE_MODE_WRITE;
inline constexpr UINT64 kOpenOrCreate = kOpenToWrite | EFI_FILE_MODE_CREATE;

class File {
 public:
  constexpr File() = default;
  explicit File(EFI_FILE_PROTOCOL* Handle) : mHandle(Handle) {}
  File(File&& Other) noexcept : mHandle(Other.Release()) {}
  File& operator=(File&& Other) noexcept {
    const File Old(std::exchange(mHandle, Other.Release()));
    return *this;
  }
  ~File() { Close(); }

  // The root directory of the file system on Device.
  static Result<File> OpenVolume(EFI_HANDLE Device);
  static Result<File> Open(EFI_FILE_PROTOCOL* Directory, const CHAR16* Name, UINT64 Mode, UINT64 Attributes = 0);

  EFI_FILE_PROTOCOL* Get() const { return mHandle; }
  EFI_FILE_PROTOCOL* operator->() const { return mHandle; }
  explicit operator bool() const { return mHandle != nullptr; }
  [[nodiscard]] EFI_FILE_PROTOCOL* Release() { return std::exchange(mHandle, nullptr); }

  EFI_STATUS Close();

  // Closes the file either way. A file that stays is EFI_WARN_DELETE_FAILURE, which EFI_ERROR does not see.
  EFI_STATUS Delete();

 private:
  EFI_FILE_PROTOCOL* mHandle = nullptr;
};

// The number of bytes read: 0 at the end of the file.
Result<UINTN> PlatFileRead(EFI_FILE_PROTOCOL* Handle, ByteSpan Destination);

// From the start to the end.
Result<Buffer> ReadWholeFile(EFI_FILE_PROTOCOL* Handle);

// Succeeds only when every byte was written.
EFI_STATUS PlatFileWrite(EFI_FILE_PROTOCOL* Handle, ConstByteSpan Source);

// The name or label in each record that these return is terminated, whatever the file system gave.
Result<Owned<EFI_FILE_INFO>> PlatFileGetInfo(EFI_FILE_PROTOCOL* Handle);
Result<Owned<EFI_FILE_SYSTEM_INFO>> GetFileSystemInfo(EFI_FILE_PROTOCOL* Handle);

// A directory's next entry; after the last, an empty owner.
Result<Owned<EFI_FILE_INFO>> PlatFileFindNext(EFI_FILE_PROTOCOL* Directory);

EFI_STATUS PlatFileSetInfo(EFI_FILE_PROTOCOL* Handle, const EFI_FILE_INFO& Info);
Result<UINT64> PlatFileGetSize(EFI_FILE_PROTOCOL* Handle);
Result<bool> PlatFileIsDirectory(EFI_FILE_PROTOCOL* Handle);
