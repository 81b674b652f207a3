// The tests that a driver can run on its controllers (UEFI 11.4).
#pragma once

#include "uefi/Status.h"

enum EFI_DRIVER_DIAGNOSTIC_TYPE : UINT32 {
  EfiDriverDiagnosticTypeStandard,
  EfiDriverDiagnosticTypeExtended,
  EfiDriverDiagnosticTypeManufacturing,
};

// Its languages are RFC 4646 codes.
struct EFI_DRIVER_DIAGNOSTICS2_PROTOCOL {
  static constexpr EFI_GUID Guid = "4D330321-025F-4AAC-90D8-5ED900173B63"_guid;

  EFI_STATUS (*RunDiagnostics)(EFI_DRIVER_DIAGNOSTICS2_PROTOCOL* This, EFI_HANDLE ControllerHandle,
                               EFI_HANDLE ChildHandle, EFI_DRIVER_DIAGNOSTIC_TYPE DiagnosticType, const CHAR8* Language,
                               EFI_GUID** ErrorType, UINTN* BufferSize, CHAR16** Buffer);
  const CHAR8* SupportedLanguages;
};
static_assert(sizeof(EFI_DRIVER_DIAGNOSTICS2_PROTOCOL) == 16);

// The first version differs only in its languages, which are ISO 639-2 codes.
struct EFI_DRIVER_DIAGNOSTICS_PROTOCOL : EFI_DRIVER_DIAGNOSTICS2_PROTOCOL {
  static constexpr EFI_GUID Guid = "0784924F-E296-11D4-9A49-0090273FC14D"_guid;
};
