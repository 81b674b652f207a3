// The glyphs beyond ASCII that forms are drawn with, for a graphics console whose own font lacks them.
#pragma once

#include "lib/base/Memory.h"

// A package array with one simple font package.
ConstByteSpan FontPackage();
