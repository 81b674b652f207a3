// Numbers that merely differ from one start to the next. They can be guessed.
#pragma once

#include "uefi/Types.h"

UINT32 SeedFromClock();

constexpr UINT32 NextRandom(UINT32 Seed) { return (Seed * 1103515245U + 12345U) % MAX_UINT32; }
