// Pool memory, its owner, and operations on plain bytes.
#pragma once

#include <concepts>
#include <new>
#include <span>
#include <type_traits>

#include "lib/base/Result.h"

using ByteSpan = std::span<UINT8>;
using ConstByteSpan = std::span<const UINT8>;

// These give nullptr when the pool has run out. They are for blocks that cross a protocol; other memory is held
// by Owned, Vector or Text.
void* PlatPoolAlloc(UINTN Size);
void* PlatPoolAllocZero(UINTN Size);
void* PlatPoolAllocCopy(UINTN Size, const void* Source);
void PlatPoolFree(const void* Block);  // Accepts nullptr.

// The blocks may overlap, and an empty one may be nullptr.
inline void PlatMemCopy(void* Destination, const void* Source, UINTN Size) {
  if (Size != 0)
    __builtin_memmove(Destination, Source, Size);
}
inline void PlatMemFill(void* Destination, UINTN Size, UINT8 Value) {
  if (Size != 0)
    __builtin_memset(Destination, Value, Size);
}
inline void PlatMemZero(void* Destination, UINTN Size) { PlatMemFill(Destination, Size, 0); }
inline INTN PlatMemCompare(const void* First, const void* Second, UINTN Size) {
  return Size != 0 ? __builtin_memcmp(First, Second, Size) : 0;
}
inline bool SameBytes(ConstByteSpan First, ConstByteSpan Second) {
  return First.size() == Second.size() && PlatMemCompare(First.data(), Second.data(), First.size()) == 0;
}
bool PlatMemIsZero(ConstByteSpan Bytes);

// Zeroes a secret in a way that the optimiser may not drop.
void WipeBytes(ByteSpan Bytes);

// The byte that makes the sum of all come to zero.
UINT8 PlatChecksum8(ConstByteSpan Bytes);

// The bytes of one object, or of an array of known size.
template <class T>
  requires std::is_trivially_copyable_v<T> && (!std::is_pointer_v<T>) && (!requires(T Range) {
             Range.subspan(0);
             Range.data();
           }) && (!requires(T View) { View.substr(0); })
auto BytesOf(T& Object) {
  using Byte = std::conditional_t<std::is_const_v<T>, const UINT8, UINT8>;
  return std::span<Byte>(reinterpret_cast<Byte*>(&Object), sizeof(T));
}

// The bytes of the elements of a span, a view, a Vector or a Text (without its terminator).
template <class Range>
auto BytesOfElements(Range&& Elements) {
  using T = std::remove_pointer_t<decltype(Elements.data())>;
  using Byte = std::conditional_t<std::is_const_v<T>, const UINT8, UINT8>;
  return std::span<Byte>(reinterpret_cast<Byte*>(Elements.data()), Elements.size() * sizeof(T));
}

// One object or block in the pool, destroyed and freed with its owner. An object held through a base class needs
// a virtual destructor there, and that base must come first.
template <class T>
class Owned {
 public:
  constexpr Owned() = default;
  constexpr explicit Owned(T* Object) : mObject(Object) {}
  Owned(Owned&& Other) noexcept : mObject(Other.Release()) {}
  template <class Derived>
    requires std::convertible_to<Derived*, T*>
  Owned(Owned<Derived>&& Other) : mObject(Other.Release()) {}
  Owned& operator=(Owned&& Other) noexcept {
    Reset(Other.Release());
    return *this;
  }
  ~Owned() { Reset(); }

  T* Get() const { return mObject; }
  T* operator->() const { return mObject; }
  std::add_lvalue_reference_t<T> operator*() const { return *mObject; }
  explicit operator bool() const { return mObject != nullptr; }

  // Hands the object over to a caller who will free it.
  [[nodiscard]] T* Release() { return std::exchange(mObject, nullptr); }

  // For a service that returns a new block through a pointer.
  T** Out() {
    Reset();
    return &mObject;
  }

  void Reset(T* Replacement = nullptr) {
    T* const Old = std::exchange(mObject, Replacement);
    if (Old == nullptr)
      return;
    if constexpr (std::is_class_v<T>)
      Old->~T();
    PlatPoolFree(Old);
  }

 private:
  T* mObject = nullptr;
};

template <class T, class... Types>
Result<Owned<T>> Make(Types&&... Arguments) {
  static_assert(alignof(T) <= 8, "the pool aligns to eight bytes");
  void* const Block = PlatPoolAlloc(sizeof(T));
  if (Block == nullptr)
    return Failure(EFI_OUT_OF_RESOURCES);
  return Owned<T>(new (Block) T(std::forward<Types>(Arguments)...));
}

// A zeroed block for a record that ends in a part of variable size.
template <class T>
Result<Owned<T>> MakeSized(UINTN Size) {
  Owned<T> Record(static_cast<T*>(PlatPoolAllocZero(Size)));
  if (!Record)
    return Failure(EFI_OUT_OF_RESOURCES);
  return Record;
}

// A base for objects that must stay where they are, because the firmware or a list holds their address.
struct Pinned {
  constexpr Pinned() = default;
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
};
