// SMBIOS structures, checked against the table that holds them.
//
//   for (const SmbiosStructure Structure : SmbiosTable(*EntryPoint))
//     Speed = Structure.Field<UINT16>(kSpeedOffset).value_or(0);
#pragma once

#include <optional>

#include "lib/base/Reader.h"
#include "uefi/Smbios.h"

// A whole header and formatted area, and strings that end.
class SmbiosStructure {
 public:
  // The structure that Bytes begin with.
  static Result<SmbiosStructure> FromBytes(ConstByteSpan Bytes);

  // A record that came through the SMBIOS protocol, without a size.
  static Result<SmbiosStructure> FromRecord(const SMBIOS_STRUCTURE* Record);

  const SMBIOS_STRUCTURE& Header() const { return *reinterpret_cast<const SMBIOS_STRUCTURE*>(mBytes.data()); }
  ConstByteSpan Bytes() const { return mBytes; }  // With the strings and the closing NUL.
  ConstByteSpan Formatted() const { return mBytes.first(Header().Length); }

  // Fails when the formatted area ends before the field does, as that of an older version may.
  template <class T>
  Result<T> Field(UINTN Offset) const {
    return ReadAt<T>(Formatted(), Offset);
  }

  // Strings count from 1. There is none for 0, or for a number past the last.
  std::optional<std::string_view> String(UINTN Number) const;

 private:
  explicit SmbiosStructure(ConstByteSpan Bytes) : mBytes(Bytes) {}

  ConstByteSpan mBytes;
};

// A walk includes the end-of-table structure and stops there, or before the first structure that is not whole.
class SmbiosTable {
 public:
  class Iterator {
   public:
    explicit Iterator(ConstByteSpan Rest) : mRest(Rest), mFirst(SmbiosStructure::FromBytes(Rest)) {}

    SmbiosStructure operator*() const { return *mFirst; }
    Iterator& operator++() {
      const bool IsLast = mFirst->Header().Type == SMBIOS_TYPE_END_OF_TABLE;
      return *this = Iterator(IsLast ? ConstByteSpan() : mRest.subspan(mFirst->Bytes().size()));
    }
    bool operator==(std::default_sentinel_t) const { return !mFirst; }

   private:
    ConstByteSpan mRest;
    Result<SmbiosStructure> mFirst;
  };

  constexpr SmbiosTable() = default;
  explicit SmbiosTable(ConstByteSpan Bytes) : mBytes(Bytes) {}

  // An entry point without an address has an empty table.
  explicit SmbiosTable(const SMBIOS_TABLE_ENTRY_POINT& Entry) : SmbiosTable(Entry.TableAddress, Entry.TableLength) {}
  explicit SmbiosTable(const SMBIOS_TABLE_3_0_ENTRY_POINT& Entry)
      : SmbiosTable(Entry.TableAddress, Entry.TableMaximumSize) {}

  ConstByteSpan Bytes() const { return mBytes; }
  Iterator begin() const { return Iterator(mBytes); }
  std::default_sentinel_t end() const { return {}; }

 private:
  SmbiosTable(UINT64 Address, UINTN Size) : mBytes(reinterpret_cast<const UINT8*>(Address), Address != 0 ? Size : 0) {}

  ConstByteSpan mBytes;
};

// For either kind of entry point.
template <class EntryPoint>
bool HasSmbiosAnchor(const EntryPoint& Entry) {
  return std::string_view(Entry.AnchorString, sizeof Entry.AnchorString) == EntryPoint::kAnchor;
}
