// The walk through the hand-off blocks.
#include "lib/base/Hob.h"

#include "lib/base/Services.h"

EFI_HOB_HANDOFF_INFO_TABLE* PlatHobList() {
  return static_cast<EFI_HOB_HANDOFF_INFO_TABLE*>(PlatConfigTableLookup(HOB_LIST_GUID));
}

Result<ByteSpan> PlatHobNextGuid(const EFI_GUID& Name, ConstByteSpan Previous) {
  for (auto* Next = reinterpret_cast<UINT8*>(PlatHobList()); Next != nullptr;) {
    const auto& Header = *reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(Next);
    if (Header.HobType == EFI_HOB_TYPE_END_OF_HOB_LIST || Header.HobLength < sizeof Header ||
        Header.HobLength % sizeof Header != 0)
      break;
    if (Header.HobType == EFI_HOB_TYPE_GUID_EXTENSION && Header.HobLength >= sizeof(EFI_HOB_GUID_TYPE) &&
        Next >= Previous.data() && reinterpret_cast<const EFI_HOB_GUID_TYPE*>(Next)->Name == Name)
      return ByteSpan(Next, Header.HobLength).subspan(sizeof(EFI_HOB_GUID_TYPE));
    Next += Header.HobLength;
  }
  return Failure(EFI_NOT_FOUND);
}
