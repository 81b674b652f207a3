// The package list that an image carries as a resource (UEFI 7.4, LoadImage).
#pragma once

#include "uefi/hii/Package.h"

// Its interface is an EFI_HII_PACKAGE_LIST_HEADER.
inline constexpr EFI_GUID EFI_HII_PACKAGE_LIST_PROTOCOL_GUID = "6A1EE763-D47A-43B4-AABE-EF1DE2AB56FC"_guid;
