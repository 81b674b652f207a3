// The path under which each of the shell's open file handles was opened.
#pragma once

#include "lib/base/Format.h"
#include "uefi/protocol/ShellParameters.h"

EFI_STATUS RememberOpenFile(SHELL_FILE_HANDLE Handle, TextView Path);

// nullptr for a handle that is not on record. The text lasts until the handle is forgotten.
const CHAR16* GetOpenFilePath(SHELL_FILE_HANDLE Handle);

bool ForgetOpenFile(SHELL_FILE_HANDLE Handle);
void ForgetAllOpenFiles();
