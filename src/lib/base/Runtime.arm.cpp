// What the compiler and the libc++ headers expect of a C library. On the host, the process supplies it.
#include <string.h>

#include "lib/base/Debug.h"

namespace {
using Word [[gnu::aligned(1), gnu::may_alias]] = UINT64;
}

// "used" keeps these through link-time optimisation, after which the code generator still makes calls to them.
extern "C" {

[[gnu::used]] void* memcpy(void* Destination, const void* Source, size_t Size) {
  auto* To = static_cast<UINT8*>(Destination);
  auto* From = static_cast<const UINT8*>(Source);
  for (; Size >= sizeof(Word); Size -= sizeof(Word), To += sizeof(Word), From += sizeof(Word))
    *reinterpret_cast<Word*>(To) = *reinterpret_cast<const Word*>(From);
  while (Size-- > 0)
    *To++ = *From++;
  return Destination;
}

[[gnu::used]] void* memmove(void* Destination, const void* Source, size_t Size) {
  if (reinterpret_cast<UINTN>(Destination) - reinterpret_cast<UINTN>(Source) >= Size)
    return memcpy(Destination, Source, Size);  // Ours runs forwards, which suits this overlap.
  while (Size-- > 0)
    static_cast<UINT8*>(Destination)[Size] = static_cast<const UINT8*>(Source)[Size];
  return Destination;
}

[[gnu::used]] void* memset(void* Destination, int Value, size_t Size) {
  for (auto* To = static_cast<UINT8*>(Destination); Size > 0; --Size)
    *To++ = Value;
  return Destination;
}

[[gnu::used]] int memcmp(const void* First, const void* Second, size_t Size) {
  for (size_t Index = 0; Index < Size; ++Index)
    if (const int Difference = static_cast<const UINT8*>(First)[Index] - static_cast<const UINT8*>(Second)[Index])
      return Difference;
  return 0;
}

[[gnu::used]] void* memchr(const void* Block, int Value, size_t Size) {
  for (auto* Byte = static_cast<const UINT8*>(Block); Size > 0; --Size, ++Byte)
    if (*Byte == static_cast<UINT8>(Value))
      return const_cast<UINT8*>(Byte);
  return nullptr;
}

[[gnu::used]] size_t strlen(const char* String) {
  size_t Length = 0;
  while (String[Length] != 0)
    ++Length;
  return Length;
}

void __cxa_pure_virtual() { ASSERT(!"pure virtual call"); }
}

// Virtual destructors name it, but objects are released by Owned, never by `delete`.
void operator delete(void*) noexcept { ASSERT(!"delete"); }

void std::__libcpp_verbose_abort(const char* Message, ...) { PlatDebugAssert("libc++", 0, Message); }
