// The memory that the next boot sets aside for each type, so that the map stays the same from boot to boot.
#pragma once

// Stores "MemoryTypeInformation" when it is missing, or when this boot needed more than the last set aside.
void AdjustMemoryTypeStatistics();
