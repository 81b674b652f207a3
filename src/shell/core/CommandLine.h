// Running one command line, whether it was typed, stands in a script, is a side of a pipe or came through Execute.
#pragma once

#include "lib/base/Text.h"

// The result tells whether the line could be run; a script stops when it could not. How the command itself fared
// goes to ExitStatus, which may be nullptr.
EFI_STATUS ExecuteCommandLine(TextView CmdLine, EFI_STATUS* ExitStatus = nullptr);

// Sets "lasterror" and "debuglasterror".
void StoreLastError(UINT64 Code);
