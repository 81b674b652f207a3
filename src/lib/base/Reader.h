// The one place where offsets and lengths from outside are checked against the bytes that hold them.
// Whatever does not fit is EFI_BAD_BUFFER_SIZE.
#pragma once

#include <iterator>
#include <string_view>

#include "lib/base/Memory.h"

template <class Byte>
constexpr Result<std::span<Byte>> Slice(std::span<Byte> Bytes, UINT64 Offset, UINT64 Length) {
  if (Offset > Bytes.size() || Length > Bytes.size() - Offset)
    return Failure(EFI_BAD_BUFFER_SIZE);
  return Bytes.subspan(Offset, Length);
}

// A copy of the T at Offset.
template <class T>
Result<T> ReadAt(ConstByteSpan Bytes, UINT64 Offset = 0) {
  static_assert(std::is_trivially_copyable_v<T>);
  T Value;
  PlatMemCopy(&Value, TRY(Slice(Bytes, Offset, sizeof(T))).data(), sizeof(T));
  return Value;
}

template <class T>
EFI_STATUS WriteAt(ByteSpan Bytes, UINT64 Offset, const T& Value) {
  PlatMemCopy(TRY(Slice(Bytes, Offset, sizeof(T))).data(), BytesOf(Value).data(), sizeof(T));
  return EFI_SUCCESS;
}

// The T at Offset where it lies, or nullptr.
template <class T>
const T* ViewAt(ConstByteSpan Bytes, UINT64 Offset = 0) {
  const auto Place = Slice(Bytes, Offset, sizeof(T));
  return Place ? reinterpret_cast<const T*>(Place->data()) : nullptr;
}

// As many whole elements as the bytes hold.
template <class T>
std::span<const T> ViewAsArray(ConstByteSpan Bytes) {
  return {reinterpret_cast<const T*>(Bytes.data()), Bytes.size() / sizeof(T)};
}

// Reads fields one after another. A read that fails consumes nothing.
class Reader {
 public:
  constexpr explicit Reader(ConstByteSpan Bytes) : mRest(Bytes) {}

  ConstByteSpan Rest() const { return mRest; }
  bool AtEnd() const { return mRest.empty(); }

  Result<ConstByteSpan> Take(UINT64 Length) {
    const ConstByteSpan Taken = TRY(Slice(mRest, 0, Length));
    mRest = mRest.subspan(Length);
    return Taken;
  }

  template <class T>
  Result<T> Read() {
    return ReadAt<T>(TRY(Take(sizeof(T))));
  }

  // A string that must have its terminator. The terminator is consumed, and follows the view in memory.
  template <class Char>
  Result<std::basic_string_view<Char>> TakeString() {
    const auto Characters = ViewAsArray<Char>(mRest);
    for (UINTN Length = 0; Length < Characters.size(); ++Length) {
      if (Characters[Length] == 0) {
        mRest = mRest.subspan((Length + 1) * sizeof(Char));
        return std::basic_string_view<Char>(Characters.data(), Length);
      }
    }
    return Failure(EFI_BAD_BUFFER_SIZE);
  }

 private:
  ConstByteSpan mRest;
};

// A run of records that each tell their own length: device path nodes, HII packages, IFR opcodes.
//
// Record is made from its bytes, and names `Header` and `static UINTN Length(const Header&)`. A walk ends before
// the first record that is shorter than its header or longer than what is left; IsWhole tells whether there is one.
template <class Record>
class Records {
 public:
  class Iterator {
   public:
    explicit Iterator(ConstByteSpan Rest) : mRest(Rest), mLength(FirstLength(Rest)) {}

    Record operator*() const { return Record{mRest.first(mLength)}; }
    Iterator& operator++() { return *this = Iterator(mRest.subspan(mLength)); }
    bool operator==(std::default_sentinel_t) const { return mLength == 0; }

    // The bytes from this record on.
    ConstByteSpan Rest() const { return mRest; }

   private:
    ConstByteSpan mRest;
    UINTN mLength;
  };

  constexpr explicit Records(ConstByteSpan Bytes) : mBytes(Bytes) {}

  Iterator begin() const { return Iterator(mBytes); }
  std::default_sentinel_t end() const { return {}; }

  bool IsWhole() const {
    Iterator Position = begin();
    while (Position != end())
      ++Position;
    return Position.Rest().empty();
  }

 private:
  static UINTN FirstLength(ConstByteSpan Bytes) {
    const auto* const Header = ViewAt<typename Record::Header>(Bytes);
    const UINTN Length = Header != nullptr ? Record::Length(*Header) : 0;
    return Length >= sizeof *Header && Length <= Bytes.size() ? Length : 0;
  }

  ConstByteSpan mBytes;
};
