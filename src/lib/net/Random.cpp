// The seed of the pseudo-random numbers.
#include "lib/net/Random.h"

#include "lib/base/Services.h"

UINT32 SeedFromClock() {
  EFI_TIME Now{};
  UINT64 Count = 0;
  gRT->GetTime(&Now, nullptr);
  gBS->GetNextMonotonicCount(&Count);
  const UINT32 Moment = UINT32{Now.Hour} << 24 | Now.Day << 16 | Now.Minute << 8 | Now.Second;
  return (Moment ^ Now.Nanosecond ^ Now.Year << 7) + static_cast<UINT32>(Count);
}
