// The arguments and standard files of an image that the shell has started (UEFI Shell 2.3).
#pragma once

#include "uefi/Types.h"

using SHELL_FILE_HANDLE = void*;

struct EFI_SHELL_PARAMETERS_PROTOCOL {
  static constexpr EFI_GUID Guid = "752F3136-4E16-4FDC-A22A-E5F46812F4CA"_guid;

  CHAR16** Argv;
  UINTN Argc;
  SHELL_FILE_HANDLE StdIn;
  SHELL_FILE_HANDLE StdOut;
  SHELL_FILE_HANDLE StdErr;
};
static_assert(sizeof(EFI_SHELL_PARAMETERS_PROTOCOL) == 40);
