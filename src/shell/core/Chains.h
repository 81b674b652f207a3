// What is set up before the shell's main function runs, and taken down after it.
#pragma once

#include "uefi/SystemTable.h"

// A failure is told on the debug port only; a command set that cannot be registered is simply absent.
void RunLibraryConstructors();
void RunLibraryDestructors(EFI_HANDLE ImageHandle);
