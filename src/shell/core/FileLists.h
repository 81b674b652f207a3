// The shell protocol's members that list files, by wildcard pattern or by directory.
#pragma once

#include "uefi/protocol/Shell.h"

// These two append to *FileList; FindFiles makes one when it is nullptr.
EFI_STATUS ShellProtoOpenFileList(const CHAR16* Path, UINT64 OpenMode, EFI_SHELL_FILE_INFO** FileList);
EFI_STATUS ShellProtoFindFiles(const CHAR16* FilePattern, EFI_SHELL_FILE_INFO** FileList);

// An empty directory gives a list of nullptr.
EFI_STATUS ShellProtoFindFilesInDir(SHELL_FILE_HANDLE FileDirHandle, EFI_SHELL_FILE_INFO** FileList);

EFI_STATUS ShellProtoRemoveDupInFileList(EFI_SHELL_FILE_INFO** FileList);
EFI_STATUS ShellProtoFreeFileList(EFI_SHELL_FILE_INFO** FileList);
