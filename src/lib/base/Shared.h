// An object in the pool with several owners, destroyed and freed with the last of them.
#pragma once

#include "lib/base/Memory.h"

// T counts its owners in a member named RefCnt, which starts at 1. Copying a Shared adds an owner.
template <class T>
class Shared {
 public:
  constexpr Shared() = default;
  // Takes over a reference that is counted already.
  constexpr explicit Shared(T* Object) : mObject(Object) {}
  Shared(Owned<T> Object) : mObject(Object.Release()) {}
  Shared(const Shared& Other) : mObject(Other.mObject) {
    if (mObject != nullptr)
      ++mObject->RefCnt;
  }
  Shared(Shared&& Other) noexcept : mObject(Other.Release()) {}
  Shared& operator=(Shared Other) noexcept {
    std::swap(mObject, Other.mObject);
    return *this;
  }
  ~Shared() { Reset(); }

  // Becomes one more owner of an object that has some.
  static Shared Retain(T& Object) {
    ++Object.RefCnt;
    return Shared(&Object);
  }

  T* Get() const { return mObject; }
  T* operator->() const { return mObject; }
  T& operator*() const { return *mObject; }
  explicit operator bool() const { return mObject != nullptr; }

  // Hands the reference over, still counted.
  [[nodiscard]] T* Release() { return std::exchange(mObject, nullptr); }

  void Reset() {
    if (T* const Old = Release(); Old != nullptr && --Old->RefCnt == 0)
      Owned<T>(Old).Reset();
  }

 private:
  T* mObject = nullptr;
};
