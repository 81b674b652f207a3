// Shows form sets, and lets their owners reach the values that the user has not saved yet (UEFI 35.6).
#pragma once

#include "uefi/protocol/HiiConfigAccess.h"

struct EFI_SCREEN_DESCRIPTOR {
  UINTN LeftColumn;
  UINTN RightColumn;
  UINTN TopRow;
  UINTN BottomRow;
};
static_assert(sizeof(EFI_SCREEN_DESCRIPTOR) == 32);

struct EFI_FORM_BROWSER2_PROTOCOL {
  static constexpr EFI_GUID Guid = "B9D4C360-BCFB-4F9B-9298-53C136982258"_guid;

  EFI_STATUS (*SendForm)(EFI_FORM_BROWSER2_PROTOCOL* This, const EFI_HII_HANDLE* Handles, UINTN HandleCount,
                         const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId, const EFI_SCREEN_DESCRIPTOR* ScreenDimensions,
                         EFI_BROWSER_ACTION_REQUEST* ActionRequest);
  EFI_STATUS (*BrowserCallback)(EFI_FORM_BROWSER2_PROTOCOL* This, UINTN* ResultsDataSize, CHAR16* ResultsData,
                                BOOLEAN RetrieveData, const EFI_GUID* VariableGuid, const CHAR16* VariableName);
};
static_assert(sizeof(EFI_FORM_BROWSER2_PROTOCOL) == 16);
