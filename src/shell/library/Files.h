// Files by their shell names ("fs0:\a.txt", or relative to the current directory), and what is done to open ones.
#pragma once

#include "lib/base/File.h"
#include "lib/base/Text.h"
#include "uefi/protocol/Shell.h"

// The names by which every path leads to the NUL device, in either case.
bool IsNulDevice(TextView Name);

// Owns a handle that the shell opened.
class ShellFile {
 public:
  constexpr ShellFile() = default;
  explicit ShellFile(SHELL_FILE_HANDLE Handle) : mHandle(Handle) {}
  ShellFile(ShellFile&& Other) noexcept : mHandle(Other.Release()) {}
  ShellFile& operator=(ShellFile&& Other) noexcept {
    const ShellFile Old(std::exchange(mHandle, Other.Release()));
    return *this;
  }
  ~ShellFile() { Close(); }

  SHELL_FILE_HANDLE Get() const { return mHandle; }
  explicit operator bool() const { return mHandle != nullptr; }
  [[nodiscard]] SHELL_FILE_HANDLE Release() { return std::exchange(mHandle, nullptr); }

  EFI_STATUS Close();

  // Closes the file either way. A file that stays is EFI_WARN_DELETE_FAILURE, which EFI_ERROR does not see.
  EFI_STATUS Delete();

 private:
  SHELL_FILE_HANDLE mHandle = nullptr;
};

// With kOpenOrCreate the directory above is made too, and the file, new or old, is given Attributes.
Result<ShellFile> OpenFileByPath(const CHAR16* FileName, UINT64 OpenMode = kOpenToRead, UINT64 Attributes = 0);
Result<ShellFile> MakeDirectory(const CHAR16* DirectoryName);

// EFI_SUCCESS when the file is gone, also if it never was there.
EFI_STATUS DeleteFileIfPresent(const CHAR16* FileName);

// The number of bytes read: 0 at the end of the file.
Result<UINTN> ReadOpenFile(SHELL_FILE_HANDLE Handle, ByteSpan Destination);
// From the position to the end.
Result<Buffer> ReadRestOfFile(SHELL_FILE_HANDLE Handle);
// Succeeds only when every byte was written.
EFI_STATUS WriteOpenFile(SHELL_FILE_HANDLE Handle, ConstByteSpan Source);
EFI_STATUS FlushOpenFile(SHELL_FILE_HANDLE Handle);

Result<Owned<EFI_FILE_INFO>> GetOpenFileInfo(SHELL_FILE_HANDLE Handle);
EFI_STATUS SetOpenFileInfo(SHELL_FILE_HANDLE Handle, const EFI_FILE_INFO& Info);
Result<UINT64> GetOpenFileSize(SHELL_FILE_HANDLE Handle);
Result<UINT64> GetOpenFilePosition(SHELL_FILE_HANDLE Handle);
EFI_STATUS SetOpenFilePosition(SHELL_FILE_HANDLE Handle, UINT64 Position);
bool IsAtEndOfFile(SHELL_FILE_HANDLE Handle);

inline bool IsDirectory(const EFI_FILE_INFO& Info) { return (Info.Attribute & EFI_FILE_DIRECTORY) != 0; }

// A text file that begins with this is UCS-2, and any other is ASCII.
inline constexpr CHAR16 kByteOrderMark = 0xFEFF;

// The next line of a text file without its line end; EFI_END_OF_FILE after the last. A read at the start of the file
// sets Ascii, and the caller keeps it for the later ones.
Result<Text> ReadWholeLine(SHELL_FILE_HANDLE Handle, bool& Ascii);
