// What the libc++ headers need of <uchar.h>.
#pragma once

#include "wchar.h"
