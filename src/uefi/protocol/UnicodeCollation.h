// Comparison of text without regard to case, and FAT names (UEFI 21.1).
#pragma once

#include "uefi/Types.h"

struct EFI_UNICODE_COLLATION_PROTOCOL {
  // The second version, whose languages are RFC 4646 codes.
  static constexpr EFI_GUID Guid = "A4C751FC-23AE-4C3E-92E9-4964CF63F349"_guid;

  INTN (*StriColl)(EFI_UNICODE_COLLATION_PROTOCOL* This, const CHAR16* First, const CHAR16* Second);
  BOOLEAN (*MetaiMatch)(EFI_UNICODE_COLLATION_PROTOCOL* This, const CHAR16* String, const CHAR16* Pattern);
  void (*StrLwr)(EFI_UNICODE_COLLATION_PROTOCOL* This, CHAR16* String);
  void (*StrUpr)(EFI_UNICODE_COLLATION_PROTOCOL* This, CHAR16* String);
  void (*FatToStr)(EFI_UNICODE_COLLATION_PROTOCOL* This, UINTN FatSize, const CHAR8* Fat, CHAR16* String);
  BOOLEAN (*StrToFat)(EFI_UNICODE_COLLATION_PROTOCOL* This, const CHAR16* String, UINTN FatSize, CHAR8* Fat);
  const CHAR8* SupportedLanguages;
};
static_assert(sizeof(EFI_UNICODE_COLLATION_PROTOCOL) == 56);

// The first version has the same layout; its languages are ISO 639-2 codes.
inline constexpr EFI_GUID EFI_UNICODE_COLLATION_PROTOCOL_GUID = "1D85CD7F-F43D-11D2-9A0C-0090273FC14D"_guid;
