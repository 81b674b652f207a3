// Running a script file.
#pragma once

#include "lib/base/Text.h"

// CmdLine holds the script's arguments, its own name first. A script that stops at a bad line has reported that line
// and is still a success to its caller; ExitStatus is then the line's error, and after "exit /b" the code given.
EFI_STATUS ExecuteScriptFile(const CHAR16* ScriptPath, TextView CmdLine, EFI_STATUS& ExitStatus);
