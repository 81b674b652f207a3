// What the library does for itself under a pre-UEFI shell, whose file handles are plain file protocols.
#pragma once

#include "shell/library/Binding.h"
#include "shell/library/Files.h"
#include "uefi/protocol/ShellEnvironment2.h"

extern const FileOperationTable kOlderFileOperations;

EFI_STATUS OlderWriteToStandardOutput(TextView Output);
Result<ShellFile> OlderOpenFile(const CHAR16* FileName, UINT64 OpenMode, UINT64 Attributes);

// Appends to the list that Head begins.
EFI_STATUS OlderOpenFileList(const CHAR16* Pattern, EFI_SHELL_FILE_INFO& Head);
void OlderFreeFileList(EFI_SHELL_FILE_INFO* Head);
