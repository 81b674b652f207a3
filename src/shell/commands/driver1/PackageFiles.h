// drvcfg's files: HII package lists laid end to end, just as the database exports them.
#pragma once

#include "shell/library/Invocation.h"

// No Controller stands for the whole database. Both report what happened themselves.
SHELL_STATUS ExportPackageFile(const Invocation& Call, EFI_HANDLE Controller, const CHAR16* FileName);
SHELL_STATUS ImportPackageFile(const Invocation& Call, EFI_HANDLE Controller, const CHAR16* FileName);
