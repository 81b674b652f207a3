// Runs of accesses to an address space.
#include "platform/services/io/AddressSpace.h"

EFI_STATUS Access(const AddressSpace& Space, Transfer Direction, UINT32 Width, UINT64 Address, UINTN Count,
                  void* Buffer) {
  constexpr UINT32 kWidest = 3;
  if (Buffer == nullptr || Width > kWidest)
    return EFI_INVALID_PARAMETER;
  const UINTN Size = UINTN{1} << Width;
  if (Address % Size != 0 || Address > Space.Last || (Count != 0 && Count - 1 > (Space.Last - Address) / Size))
    return EFI_UNSUPPORTED;

  for (auto* Unit = static_cast<UINT8*>(Buffer); Count != 0; --Count, Unit += Size, Address += Size) {
    UINT64 Value = 0;
    if (Direction == Transfer::Read) {
      Value = Space.Load(Address, Size);
      PlatMemCopy(Unit, &Value, Size);
    } else {
      PlatMemCopy(&Value, Unit, Size);
      Space.Store(Address, Size, Value);
    }
  }
  return EFI_SUCCESS;
}
