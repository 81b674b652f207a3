// Pool memory comes from the boot services.
#include "lib/base/Memory.h"

#include "lib/base/Services.h"

void* PlatPoolAlloc(UINTN Size) {
  // Some firmware answers a request for no bytes with success and no block.
  void* Block = nullptr;
  return EFI_ERROR(gBS->AllocatePool(EfiBootServicesData, Size != 0 ? Size : 1, &Block)) ? nullptr : Block;
}

void* PlatPoolAllocZero(UINTN Size) {
  void* const Block = PlatPoolAlloc(Size);
  if (Block != nullptr)
    PlatMemZero(Block, Size);
  return Block;
}

void* PlatPoolAllocCopy(UINTN Size, const void* Source) {
  void* const Block = PlatPoolAlloc(Size);
  if (Block != nullptr)
    PlatMemCopy(Block, Source, Size);
  return Block;
}

void PlatPoolFree(const void* Block) {
  if (Block != nullptr)
    gBS->FreePool(const_cast<void*>(Block));
}

bool PlatMemIsZero(ConstByteSpan Bytes) {
  for (const UINT8 Byte : Bytes)
    if (Byte != 0)
      return false;
  return true;
}

void WipeBytes(ByteSpan Bytes) {
  for (volatile UINT8& Byte : Bytes)
    Byte = 0;
}

UINT8 PlatChecksum8(ConstByteSpan Bytes) {
  UINT8 Sum = 0;
  for (const UINT8 Byte : Bytes)
    Sum += Byte;
  return -Sum;
}
