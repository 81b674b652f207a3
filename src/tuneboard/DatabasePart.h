// One part of the database in memory, seen as its tables. The platform's build makes the parts, so a table or an
// index that leads outside its part is reported as an assertion.
#pragma once

#include <optional>

#include "lib/base/Debug.h"
#include "lib/base/Reader.h"
#include "uefi/PcdDatabase.h"

class DatabasePart {
 public:
  constexpr DatabasePart() = default;

  // Image is the part as it was built, with its SKU delta records; it may be empty. FirstNumber is the local token
  // number of the part's first token.
  DatabasePart(ByteSpan Bytes, ConstByteSpan Image, UINTN FirstNumber)
      : mBytes(Bytes), mImage(Image), mFirstNumber(FirstNumber) {}

  template <class T>
  std::span<T> Array(UINT64 Offset, UINT64 Count) const {
    ASSERT(Count <= mBytes.size() && Slice(mBytes, Offset, Count * sizeof(T)));
    return {reinterpret_cast<T*>(mBytes.data() + Offset), Count};
  }

  template <class T>
  T& At(UINT64 Offset, UINT64 Index = 0) const {
    return Array<T>(Offset, Index + 1).back();
  }

  template <class Char>
  std::basic_string_view<Char> String(UINT32 Index) const {
    const UINT64 Offset = StringOffset(Index);
    ASSERT(Offset <= mBytes.size());
    const auto Found = Reader(mBytes.subspan(Offset)).TakeString<Char>();
    ASSERT_EFI_ERROR(Found);
    return *Found;
  }

  PcdDatabaseImage& Header() const { return At<PcdDatabaseImage>(0); }
  UINT64 StringOffset(UINT32 Index) const { return UINT64{Header().StringTableOffset} + Index; }
  const EFI_GUID& Guid(UINT16 Index) const { return At<EFI_GUID>(Header().GuidTableOffset, Index); }
  std::span<const LocalTokenWord> Words() const;
  std::span<const ExTokenEntry> ExTokens() const;
  std::span<const UINT64> SkuIds() const;

  // The part's tokens are numbered from First to before End, the plain ones to before PlainEnd.
  UINTN FirstNumber() const { return mFirstNumber; }
  UINTN PlainEndNumber() const { return EndNumber() - Header().ExTokenCount; }
  UINTN EndNumber() const { return mFirstNumber + Header().LocalTokenCount; }

  bool HasImage() const { return !mImage.empty(); }
  std::optional<std::span<const SkuPatch>> FindSkuDelta(UINT64 SkuId) const;
  void Patch(std::span<const SkuPatch> Patches) const;

 private:
  ByteSpan mBytes;
  ConstByteSpan mImage;
  UINTN mFirstNumber = 0;
};
