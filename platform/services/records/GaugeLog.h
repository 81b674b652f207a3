// The log of timed spans. It has a fixed size, so an entry stays where it is.
#pragma once

#include "uefi/protocol/Performance.h"

extern const PERFORMANCE_EX_PROTOCOL kGaugeLog;
