// What the headers of a loaded PE image tell about it.
#pragma once

#include "lib/base/Reader.h"

// The path of the image's symbol file, from its debug directory; nullptr when it names none.
const CHAR8* PlatPeCoffPdbPath(ConstByteSpan LoadedImage);
