// The ways out of the forms: into a boot option, or by a reset.
#pragma once

#include "frontdesk/common/VideoModes.h"
#include "lib/loadoption/LoadOption.h"

void ResetCold();

// Tells the user that the changed settings need a reset, and waits for Enter first.
void AnnounceAndReset();

// Boots on a clear screen in the boot video mode, unless the browser has a reset pending, which comes first.
void BootFromForm(LoadOptionRecord& Option, const VideoModes& Video);
