// The platform's log of timed spans. A time stamp of 0 means now; in the log, 1 means when the counter started.
#pragma once

#include "uefi/Status.h"

struct GAUGE_DATA_ENTRY {
  const void* Handle;
  CHAR8 Token[32];
  CHAR8 Module[32];
  UINT64 StartTimeStamp;
  UINT64 EndTimeStamp;  // 0 while the span is open.
};
static_assert(sizeof(GAUGE_DATA_ENTRY) == 88);

struct GAUGE_DATA_ENTRY_EX : GAUGE_DATA_ENTRY {
  UINT32 Identifier;
};
static_assert(sizeof(GAUGE_DATA_ENTRY_EX) == 96);

struct PERFORMANCE_PROTOCOL {
  static constexpr EFI_GUID Guid = "76B6BDFA-2ACD-4462-9E3F-CB58C969D937"_guid;

  EFI_STATUS (*StartGauge)(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT64 TimeStamp);
  EFI_STATUS (*EndGauge)(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT64 TimeStamp);
  EFI_STATUS (*GetGauge)(UINTN Index, const GAUGE_DATA_ENTRY** Entry);
};

struct PERFORMANCE_EX_PROTOCOL {
  static constexpr EFI_GUID Guid = "1EA81BEC-F01A-4D98-A201-4A61CE2FC022"_guid;

  EFI_STATUS (*StartGaugeEx)(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT64 TimeStamp,
                             UINT32 Identifier);
  EFI_STATUS (*EndGaugeEx)(const void* Handle, const CHAR8* Token, const CHAR8* Module, UINT64 TimeStamp,
                           UINT32 Identifier);
  EFI_STATUS (*GetGaugeEx)(UINTN Index, const GAUGE_DATA_ENTRY_EX** Entry);
};
