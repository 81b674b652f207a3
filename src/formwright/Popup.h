// The HII pop-up: another driver's message in a box with a title and buttons.
#pragma once

#include "uefi/protocol/HiiPopup.h"

// Without UserSelection it draws the box and returns.
EFI_STATUS FormDisplayCreatePopup(EFI_HII_POPUP_PROTOCOL* This, EFI_HII_POPUP_STYLE PopupStyle,
                                  EFI_HII_POPUP_TYPE PopupType, EFI_HII_HANDLE HiiHandle, EFI_STRING_ID Message,
                                  EFI_HII_POPUP_SELECTION* UserSelection);
