// The variable in which an interface's settings outlast a restart. It is named by the interface's MAC text.
#pragma once

#include <array>

#include "lib/base/Vector.h"
#include "uefi/protocol/Ip4Config2.h"

// By data type. An item without bytes has no record.
using StoredItems = std::array<ConstByteSpan, Ip4Config2DataTypeMaximum>;

// An item is one element of this size or, from the manual address on, a list of them.
inline constexpr UINT32 kItemElementSize[Ip4Config2DataTypeMaximum] = {
    sizeof(EFI_IP4_CONFIG2_INTERFACE_INFO), sizeof(EFI_IP4_CONFIG2_POLICY), sizeof(EFI_IP4_CONFIG2_MANUAL_ADDRESS),
    sizeof(EFI_IPv4_ADDRESS), sizeof(EFI_IPv4_ADDRESS)};

EFI_STATUS StoreConfig2Variable(const CHAR16* MacString, const StoredItems& Items);

struct LoadedItems {
  Buffer Variable;
  StoredItems Items;  // They lie in Variable, and each has a size that suits its type.
};

// A damaged variable is deleted, and is then EFI_NOT_FOUND like one that never was.
Result<LoadedItems> LoadConfig2Variable(const CHAR16* MacString);
