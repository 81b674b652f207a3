// Walking the tokens and token spaces, and describing a token. With no Guid these concern the plain tokens.
#pragma once

#include "uefi/protocol/Pcd.h"

// Each walk starts from 0 or nullptr, and ends by giving that back with EFI_NOT_FOUND.
EFI_STATUS PcdGetNextToken(const EFI_GUID* Guid, UINTN* TokenNumber);
EFI_STATUS PcdGetNextTokenSpace(const EFI_GUID** Guid);

// Token number 0 describes the token space itself.
EFI_STATUS FillPcdInfo(const EFI_GUID* Guid, UINTN TokenNumber, EFI_PCD_INFO* PcdInfo);
