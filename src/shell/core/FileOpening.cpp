// Every directory opened here goes into the open-file list with its volume's map names, from which a listing of it
// takes its full names.
#include "shell/core/FileOpening.h"

#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "shell/core/Environment.h"
#include "shell/core/Paths.h"
#include "shell/core/ShellState.h"
#include "shell/core/SpecialFiles.h"
#include "shell/library/Files.h"
#include "shell/library/OpenFiles.h"

namespace {

constexpr TextView kVariablePrefix = u">v";

EFI_STATUS HandOut(File Opened, EFI_HANDLE Volume, SHELL_FILE_HANDLE* FileHandle) {
  if (PlatFileIsDirectory(Opened.Get()).value_or(false)) {
    const Text MapNames = TRY(MapNamesOf(PlatDevicePathFromHandle(Volume)));
    if (!MapNames.empty())
      TRY(RememberOpenFile(Opened.Get(), MapNames));
  }
  *FileHandle = Opened.Release();
  return EFI_SUCCESS;
}

EFI_STATUS HandOutStandardFile(SHELL_FILE_HANDLE Standard, bool ModeRefused, SHELL_FILE_HANDLE* FileHandle) {
  if (ModeRefused)
    return EFI_INVALID_PARAMETER;
  *FileHandle = Standard;
  return EFI_SUCCESS;
}

// Opens a variable or a file on a volume. A variable that outlasts a reset is only ever read.
EFI_STATUS OpenNamed(TextView FileName, SHELL_FILE_HANDLE* FileHandle, UINT64 OpenMode, UINT64 Attributes) {
  if (TakePrefix(FileName, kVariablePrefix)) {
    if (!TRY(IsVariableVolatile(FileName.data())) && (OpenMode & EFI_FILE_MODE_WRITE) != 0)
      return EFI_INVALID_PARAMETER;
    *FileHandle = TRY(OpenVariableAsFile(FileName.data())).Release();
    return EFI_SUCCESS;
  }
  const auto Path = DevicePathOfFile(FileName);
  return Path ? OpenByDevicePathNodes(Path->Raw(), FileHandle, OpenMode, Attributes) : EFI_NOT_FOUND;
}

// A file that is only on the way is created as a last resort.
Result<File> OpenStep(const File& Directory, DevicePathNode Node, bool IsLast, UINT64 OpenMode, UINT64 Attributes) {
  if (!Node.Is<FILEPATH_DEVICE_PATH>())
    return Failure(EFI_UNSUPPORTED);
  const Text Name = TRY(Node.FileName());
  if (!IsLast && (OpenMode & EFI_FILE_MODE_CREATE) != 0)
    if (auto Existing = File::Open(Directory.Get(), Name.CStr(), OpenMode & ~EFI_FILE_MODE_CREATE, Attributes))
      return Existing;
  return File::Open(Directory.Get(), Name.CStr(), OpenMode, Attributes);
}

// Takes a handle back from the caller. The standard input was only lent, and gives no file.
File TakeBack(SHELL_FILE_HANDLE FileHandle) {
  const EFI_SHELL_PARAMETERS_PROTOCOL* const Parameters = ShellInfoObject.NewShellParametersProtocol;
  if (Parameters != nullptr && FileHandle == Parameters->StdIn)
    return {};
  ForgetOpenFile(FileHandle);
  return File(static_cast<EFI_FILE_PROTOCOL*>(FileHandle));
}

}  // namespace

EFI_STATUS ShellProtoOpenRootByHandle(EFI_HANDLE DeviceHandle, SHELL_FILE_HANDLE* FileHandle) {
  if (FileHandle == nullptr)
    return EFI_INVALID_PARAMETER;
  if (!HasProtocol(DeviceHandle, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid) || !PlatDevicePathFromHandle(DeviceHandle))
    return EFI_NOT_FOUND;
  return HandOut(TRY(File::OpenVolume(DeviceHandle)), DeviceHandle, FileHandle);
}

EFI_STATUS ShellProtoOpenRoot(const EFI_DEVICE_PATH_PROTOCOL* Path, SHELL_FILE_HANDLE* FileHandle) {
  const auto Volume = LocateDevicePath(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, Path);
  return ShellProtoOpenRootByHandle(Volume ? Volume->Handle : nullptr, FileHandle);
}

EFI_STATUS OpenByDevicePathNodes(const EFI_DEVICE_PATH_PROTOCOL* Path, SHELL_FILE_HANDLE* FileHandle, UINT64 OpenMode,
                                 UINT64 Attributes) {
  if (FileHandle == nullptr)
    return EFI_INVALID_PARAMETER;
  *FileHandle = nullptr;
  const auto Volume = LocateDevicePath(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, Path);
  if (!Volume)
    return EFI_NOT_FOUND;
  File Current = TRY(File::OpenVolume(Volume->Handle));
  for (const DevicePathNode Node : Volume->Rest)
    Current = TRY(OpenStep(Current, Node, Volume->Rest.After(Node).empty(), OpenMode, Attributes));
  return HandOut(std::move(Current), Volume->Handle, FileHandle);
}

EFI_STATUS ShellProtoOpenFileByName(const CHAR16* FileName, SHELL_FILE_HANDLE* FileHandle, UINT64 OpenMode) {
  if (FileName == nullptr || FileHandle == nullptr)
    return EFI_INVALID_PARAMETER;
  *FileHandle = nullptr;
  const TextView Name = FileName;
  const bool Reads = (OpenMode & EFI_FILE_MODE_READ) != 0;
  const bool Writes = (OpenMode & EFI_FILE_MODE_WRITE) != 0;
  if (Name == u">i")
    return HandOutStandardFile(ShellInfoObject.NewShellParametersProtocol->StdIn, Writes, FileHandle);
  if (Name == u">o")
    return HandOutStandardFile(&StdOutFile, Reads, FileHandle);
  if (Name == u">e")
    return HandOutStandardFile(&StdErrFile, Reads, FileHandle);
  if (IsNulDevice(Name))
    return HandOutStandardFile(&NulFile, false, FileHandle);
  return OpenNamed(Name, FileHandle, OpenMode, 0);
}

EFI_STATUS ShellProtoCreateFile(const CHAR16* FileName, UINT64 FileAttribs, SHELL_FILE_HANDLE* FileHandle) {
  if (FileName == nullptr || FileHandle == nullptr)
    return EFI_INVALID_PARAMETER;
  return OpenNamed(FileName, FileHandle, kOpenOrCreate, FileAttribs);
}

EFI_STATUS ShellProtoDeleteFileByName(const CHAR16* FileName) {
  SHELL_FILE_HANDLE FileHandle = nullptr;
  TRY(ShellProtoCreateFile(FileName, 0, &FileHandle));
  return ShellProtoDeleteFile(FileHandle);
}

EFI_STATUS ShellProtoCloseFile(SHELL_FILE_HANDLE FileHandle) {
  return FileHandle != nullptr ? TakeBack(FileHandle).Close() : EFI_INVALID_PARAMETER;
}

EFI_STATUS ShellProtoDeleteFile(SHELL_FILE_HANDLE FileHandle) {
  if (FileHandle == nullptr)
    return EFI_INVALID_PARAMETER;
  File Doomed = TakeBack(FileHandle);
  return Doomed ? Doomed.Delete() : EFI_WARN_DELETE_FAILURE;
}
