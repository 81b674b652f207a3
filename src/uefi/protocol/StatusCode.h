// Reporting progress and errors to the platform (PI volume 2, 14.2).
#pragma once

#include "uefi/Status.h"

using EFI_STATUS_CODE_TYPE = UINT32;
inline constexpr EFI_STATUS_CODE_TYPE EFI_STATUS_CODE_TYPE_MASK = 0xFF;
inline constexpr EFI_STATUS_CODE_TYPE EFI_PROGRESS_CODE = 1;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_CODE = 2;
inline constexpr EFI_STATUS_CODE_TYPE EFI_DEBUG_CODE = 3;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_MINOR = 0x4000'0000;

using EFI_STATUS_CODE_VALUE = UINT32;

// Size bytes of data follow.
struct EFI_STATUS_CODE_DATA {
  UINT16 HeaderSize;
  UINT16 Size;
  EFI_GUID Type;
};
static_assert(sizeof(EFI_STATUS_CODE_DATA) == 20);

struct EFI_STATUS_CODE_PROTOCOL {
  static constexpr EFI_GUID Guid = "D2B2B828-0826-48A7-B3DF-983C006024F0"_guid;

  EFI_STATUS (*ReportStatusCode)(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                                 const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* Data);
};
