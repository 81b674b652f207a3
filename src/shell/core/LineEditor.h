// The line editor behind the console's standard input.
#pragma once

#include "uefi/protocol/SimpleFileSystem.h"

// Gives the line without its end but terminated, and its size in bytes.
EFI_STATUS StdInRead(EFI_FILE_PROTOCOL* This, UINTN* BufferSize, void* Buffer);
