// Printing the interpreter's own messages.
#pragma once

#include "shell/core/CoreMessages.h"
#include "shell/core/ShellState.h"
#include "shell/library/Print.h"

void Say(EFI_STRING_ID Message, const auto&... Arguments) {
  PrintHiiMessage(ShellInfoObject.ShellHiiHandle, Message, Arguments...);
}

void PrintPrompt();

// With the line's number while a script runs. Returns Status.
EFI_STATUS ReportError(EFI_STATUS Status);
