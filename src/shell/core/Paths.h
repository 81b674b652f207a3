// The shell protocol's members for map names, current directories, and paths as text and as device paths.
#pragma once

#include "lib/base/DevicePath.h"
#include "uefi/protocol/Shell.h"

const EFI_DEVICE_PATH_PROTOCOL* ShellProtoGetDevicePathFromMap(const CHAR16* Mapping);
const CHAR16* ShellProtoGetMapFromDevicePath(const EFI_DEVICE_PATH_PROTOCOL** Path);
EFI_DEVICE_PATH_PROTOCOL* ShellProtoGetDevicePathFromFilePath(const CHAR16* Path);
CHAR16* ShellProtoGetFilePathFromDevicePath(const EFI_DEVICE_PATH_PROTOCOL* Path);
EFI_STATUS ShellProtoSetMap(const EFI_DEVICE_PATH_PROTOCOL* Path, const CHAR16* Mapping);
const CHAR16* ShellProtoGetCurDir(const CHAR16* FileSystemMapping);
EFI_STATUS ShellProtoSetCurDir(const CHAR16* FileSystem, const CHAR16* Dir);

// Every name of a device, separated by ";". Empty when it has none.
[[nodiscard]] Text MapNamesOf(DevicePathView Device);

// A path without a map name is taken from the current directory; with none of those it is EFI_NOT_FOUND.
Result<Text> AbsolutePath(TextView Path);

// EFI_NOT_FOUND unless the path leads to a file system. The file need not exist.
Result<DevicePath> DevicePathOfFile(TextView Path);
