// The lines above the front page that say what machine this is.
#pragma once

#include "lib/hii/Hii.h"

// Writes them into the front page's strings. A line that cannot be had stays empty.
void FillBanner(EFI_HII_HANDLE FrontPage);
