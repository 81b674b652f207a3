// The shell protocol's members that open, create, close and delete files.
#pragma once

#include "uefi/protocol/Shell.h"

EFI_STATUS ShellProtoOpenRoot(const EFI_DEVICE_PATH_PROTOCOL* Path, SHELL_FILE_HANDLE* FileHandle);
EFI_STATUS ShellProtoOpenRootByHandle(EFI_HANDLE DeviceHandle, SHELL_FILE_HANDLE* FileHandle);
EFI_STATUS ShellProtoOpenFileByName(const CHAR16* FileName, SHELL_FILE_HANDLE* FileHandle, UINT64 OpenMode);
EFI_STATUS ShellProtoCreateFile(const CHAR16* FileName, UINT64 FileAttribs, SHELL_FILE_HANDLE* FileHandle);
EFI_STATUS ShellProtoDeleteFileByName(const CHAR16* FileName);

// ">i" only lends the standard input, so these two leave a file alone for as long as it is the parameters' StdIn.
EFI_STATUS ShellProtoCloseFile(SHELL_FILE_HANDLE FileHandle);
EFI_STATUS ShellProtoDeleteFile(SHELL_FILE_HANDLE FileHandle);

EFI_STATUS OpenByDevicePathNodes(const EFI_DEVICE_PATH_PROTOCOL* Path, SHELL_FILE_HANDLE* FileHandle, UINT64 OpenMode,
                                 UINT64 Attributes);
