// A growing array in the pool. Growth can fail, and then leaves the array as it was.
#pragma once

#include <algorithm>

#include "lib/base/Memory.h"

template <class T>
class Vector {
 public:
  constexpr Vector() = default;
  Vector(Vector&& Other) noexcept { Swap(Other); }
  Vector& operator=(Vector&& Other) noexcept {
    Vector(std::move(Other)).Swap(*this);
    return *this;
  }
  ~Vector() {
    Clear();
    PlatPoolFree(mData);
  }

  // Count elements, all zero.
  static Result<Vector> OfSize(UINTN Count) {
    Vector New;
    TRY(New.Resize(Count));
    return New;
  }
  static Result<Vector> CopyOf(std::span<const T> Elements) {
    Vector New;
    TRY(New.AppendAll(Elements));
    return New;
  }
  // Takes over an array that a service allocated.
  static Vector Adopt(T* Elements, UINTN Count) {
    Vector New;
    New.mData = Elements;
    New.mSize = New.mCapacity = Count;
    return New;
  }
  // Hands the array over to a caller who will free it.
  [[nodiscard]] T* Release() {
    mSize = mCapacity = 0;
    return std::exchange(mData, nullptr);
  }

  T* data() { return mData; }
  const T* data() const { return mData; }
  UINTN size() const { return mSize; }
  UINTN capacity() const { return mCapacity; }
  bool empty() const { return mSize == 0; }
  T* begin() { return mData; }
  T* end() { return mData + mSize; }
  const T* begin() const { return mData; }
  const T* end() const { return mData + mSize; }
  T& operator[](UINTN Index) { return std::span(mData, mSize)[Index]; }
  const T& operator[](UINTN Index) const { return std::span(mData, mSize)[Index]; }
  T& front() { return (*this)[0]; }
  T& back() { return (*this)[mSize - 1]; }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[mSize - 1]; }

  // Makes room for Count elements in all, so that growing to that size cannot fail.
  [[nodiscard]] EFI_STATUS Reserve(UINTN Count) {
    if (Count <= mCapacity)
      return EFI_SUCCESS;
    if (Count > MAX_UINTN / 2 / sizeof(T))
      return EFI_OUT_OF_RESOURCES;
    const UINTN Capacity = std::max(Count, 2 * mCapacity);
    T* const Data = static_cast<T*>(PlatPoolAlloc(Capacity * sizeof(T)));
    if (Data == nullptr)
      return EFI_OUT_OF_RESOURCES;
    Relocate(Data, mData, mSize);
    PlatPoolFree(std::exchange(mData, Data));
    mCapacity = Capacity;
    return EFI_SUCCESS;
  }

  // New elements are zero.
  [[nodiscard]] EFI_STATUS Resize(UINTN Count) {
    TRY(Reserve(Count));
    if constexpr (std::is_scalar_v<T>) {
      if (Count > mSize)
        PlatMemZero(end(), (Count - mSize) * sizeof(T));
      mSize = Count;
    } else {
      Truncate(Count);
      while (mSize < Count)
        new (mData + mSize++) T();
    }
    return EFI_SUCCESS;
  }

  [[nodiscard]] EFI_STATUS Append(T Element) { return Insert(mSize, std::move(Element)); }
  [[nodiscard]] EFI_STATUS Insert(UINTN Index, T Element) {
    TRY(OpenGap(Index, 1));
    new (mData + Index) T(std::move(Element));
    return EFI_SUCCESS;
  }

  // Elements must not lie in this array.
  [[nodiscard]] EFI_STATUS AppendAll(std::span<const T> Elements) { return InsertAll(mSize, Elements); }
  [[nodiscard]] EFI_STATUS InsertAll(UINTN Index, std::span<const T> Elements) {
    static_assert(std::is_trivially_copyable_v<T>);
    TRY(OpenGap(Index, Elements.size()));
    PlatMemCopy(mData + Index, Elements.data(), Elements.size_bytes());
    return EFI_SUCCESS;
  }

  void Erase(UINTN Index, UINTN Count = 1) {
    for (T& Element : std::span(mData, mSize).subspan(Index, Count))
      Element.~T();
    Relocate(mData + Index, mData + Index + Count, mSize - Index - Count);
    mSize -= Count;
  }
  void EraseIf(auto Unwanted) { Truncate(std::remove_if(begin(), end(), Unwanted) - begin()); }
  void Truncate(UINTN Count) {
    if constexpr (std::is_trivially_destructible_v<T>)
      mSize = std::min(mSize, Count);
    while (mSize > Count)
      mData[--mSize].~T();
  }
  // Keeps the memory; assigning {} returns it to the pool.
  void Clear() { Truncate(0); }

  T TakeLast() {
    T Last = std::move(back());
    Truncate(mSize - 1);
    return Last;
  }

 private:
  void Swap(Vector& Other) {
    std::swap(mData, Other.mData);
    std::swap(mSize, Other.mSize);
    std::swap(mCapacity, Other.mCapacity);
  }

  EFI_STATUS OpenGap(UINTN Index, UINTN Count) {
    TRY(Reserve(mSize + Count));
    Relocate(mData + Index + Count, mData + Index, mSize - Index);
    mSize += Count;
    return EFI_SUCCESS;
  }

  // Moves elements to raw memory, which may overlap them, and leaves raw memory behind.
  static void Relocate(T* To, T* From, UINTN Count) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      PlatMemCopy(To, From, Count * sizeof(T));
    } else if (To != From) {
      for (UINTN Step = 0; Step < Count; ++Step) {
        const UINTN Index = To < From ? Step : Count - 1 - Step;
        new (To + Index) T(std::move(From[Index]));
        From[Index].~T();
      }
    }
  }

  T* mData = nullptr;
  UINTN mSize = 0;
  UINTN mCapacity = 0;
};

using Buffer = Vector<UINT8>;

// Fetches the answer of a service that first tells the size it needs: Query(UINTN* SizeInBytes, T* Data) is
// repeated with more room for as long as it answers EFI_BUFFER_TOO_SMALL. A good FirstGuess saves one call.
template <class T = UINT8>
Result<Vector<T>> QuerySized(auto Query, UINTN FirstGuess = 0) {
  constexpr int kMostAttempts = 8;  // The answer may grow between calls, but not for ever.
  Vector<T> Answer;
  UINTN Size = FirstGuess;
  for (int Attempt = 0; Attempt < kMostAttempts; ++Attempt) {
    TRY(Answer.Resize(Size / sizeof(T) + (Size % sizeof(T) != 0)));
    const EFI_STATUS Status = Query(&Size, Answer.data());
    if (Status != EFI_BUFFER_TOO_SMALL) {
      TRY(Status);
      Answer.Truncate(Size / sizeof(T));
      return Answer;
    }
  }
  return Failure(EFI_BUFFER_TOO_SMALL);
}

// The service's side of that exchange: copies Answer if it fits in *Size bytes, and tells its size either way.
inline EFI_STATUS AnswerSized(ConstByteSpan Answer, UINTN* Size, void* Data) {
  if (std::exchange(*Size, Answer.size()) < Answer.size())
    return EFI_BUFFER_TOO_SMALL;
  if (Data == nullptr && !Answer.empty())
    return EFI_INVALID_PARAMETER;
  PlatMemCopy(Data, Answer.data(), Answer.size());
  return EFI_SUCCESS;
}
