// The set of network commands, and what its commands share.
#pragma once

#include "lib/base/Memory.h"
#include "lib/hii/StringTable.h"
#include "shell/library/Invocation.h"

extern CommandSet Network1;

struct Network1Messages : StringTable {
  EFI_STRING_ID TooMany = Add(2, u"%H%s%N: Too many arguments.\r\n");
  EFI_STRING_ID TooFew = Add(3, u"%H%s%N: Too few arguments.\r\n");
  EFI_STRING_ID InvalidArgument = Add(4, u"%H%s%N: Invalid argument - '%H%s%N'\r\n");
};
inline constexpr Network1Messages Network1Text;

// An item of an IPv4 or IPv6 configuration protocol whose size is not known beforehand, such as the interface
// information, which carries its tables behind it.
template <class Item, class Protocol, class DataType>
Result<Owned<Item>> ReadConfigItem(Protocol* Config, DataType Type) {
  UINTN Size = 0;
  const EFI_STATUS Probe = Config->GetData(Config, Type, &Size, nullptr);
  if (Probe != EFI_BUFFER_TOO_SMALL)
    return Failure(EFI_ERROR(Probe) ? Probe : EFI_DEVICE_ERROR);
  auto Read = TRY(MakeSized<Item>(std::max(Size, sizeof(Item))));
  TRY(Config->GetData(Config, Type, &Size, Read.Get()));
  return Read;
}
