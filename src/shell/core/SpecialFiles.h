// The files that lie on no volume: the console, NUL, a shell variable, a pipe's buffer, and an ASCII view of another.
#pragma once

#include "lib/base/File.h"

// Closing these does nothing.
extern EFI_FILE_PROTOCOL StdInFile;
extern EFI_FILE_PROTOCOL StdOutFile;
extern EFI_FILE_PROTOCOL StdErrFile;
extern EFI_FILE_PROTOCOL NulFile;

// Takes UCS-2 text, and keeps it behind a byte-order mark or narrowed to ASCII.
Result<File> NewMemoryFile(bool IsUnicode);

// Every read gives the whole value and every write appends to it. Closing removes a final line end.
Result<File> OpenVariableAsFile(const CHAR16* Name);

// Reads and writes UCS-2 text over a file that holds ASCII.
Result<File> WrapFileForText(File Wrapped);
