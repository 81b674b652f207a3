// The one way of starting a boot option.
#pragma once

#include "lib/loadoption/LoadOption.h"

// Returns when the image does, or when there is none to start. Nothing is shown to the user: the outcome is in the
// option's BootStatus and ReturnData. An option that is not stored gets a Boot#### of its own, outside the order.
void BootFromLoadOption(LoadOptionRecord& Option);

// Whether the path names Frontdesk's own file in a firmware volume.
bool IsBootManagerMenu(DevicePathView Path);

// Tells the platform, if it keeps track, that its logo is no longer on the screen.
void ClearBootLogo();
