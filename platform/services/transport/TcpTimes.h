// The clock of the connections, and how long they wait for each thing (RFC 9293, RFC 6298).
#pragma once

#include "lib/base/Event.h"

inline constexpr UINT64 kTick = Milliseconds(100);
inline constexpr UINT32 kTickMilliseconds = 100;
inline constexpr UINT64 kTicksPerSecond = Seconds(1) / kTick;

inline constexpr UINT32 kInitialRtoMilliseconds = 1000;
inline constexpr UINT32 kLeastRtoMilliseconds = 1000;
inline constexpr UINT32 kMostRtoMilliseconds = 60'000;
inline constexpr UINT32 kRtoAfterLostSynMilliseconds = 3000;

inline constexpr UINT32 kDefaultDataRetries = 12;
inline constexpr UINT32 kDefaultConnectSeconds = 75;
inline constexpr UINT32 kDefaultFinWait2Seconds = 60;
inline constexpr UINT32 kDefaultTimeWaitSeconds = 60;  // Twice a segment's lifetime of 30 seconds.

inline constexpr UINT8 kMostScale = 14;  // RFC 7323.
