// What an option is to load, from the file or the handle that the user named. Each reports its own failures.
#pragma once

#include "lib/loadoption/LoadOption.h"
#include "shell/library/Invocation.h"

Result<DevicePath> PathOfFile(const Invocation& Call, const CHAR16* Pattern);

// The short form, which begins at the partition and so holds wherever its disk is plugged in.
Result<DevicePath> PathFromPartition(const Invocation& Call, const CHAR16* Pattern);

// A boot option takes a controller, and a driver option a driver's image. The wrong one of the two is reported in
// other words when an option is being modified.
Result<DevicePath> PathOfHandle(const Invocation& Call, LoadOptionKind Kind, UINTN HandleIndex, bool Modifying);
