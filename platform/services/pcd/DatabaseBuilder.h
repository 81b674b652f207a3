// Lays out a part of the configuration database from a table of tokens, at compile time.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string_view>

#include "uefi/PcdDatabase.h"
#include "uefi/protocol/Pcd.h"

// Turns a table of tokens into the bytes of a configuration database while the compiler runs. The
// writer's constructor first reserves the fixed tables, whose sizes follow from counting the
// tokens, and then adds the tokens one by one, which appends strings and value records behind
// those tables. The header is kept apart in mHeader and copied to the front last, because adding
// tokens still changes its counts. LayOutPcdDatabase runs the writer and trims the result to the
// bytes used.
struct PcdTokenSpace {
  std::string_view Name;
  EFI_GUID Guid;
};

// Names the variable that holds a token's value, and the place of the value in it.
struct PcdVariableField {
  std::u16string_view Name;
  EFI_GUID Guid;
  UINT16 Offset;
  UINT32 Attributes;
  bool ReadOnly;
};

// A table lists its plain tokens before its ex tokens.
struct PcdToken {
  PcdTokenSpace Space;
  std::string_view Name;
  EFI_PCD_TYPE Type;
  UINT64 Number;              // The default of a number or a boolean.
  std::string_view Bytes;     // The default of a pointer token,
  UINT16 MaximumSize;         // and its room.
  UINT32 ExTokenNumber;       // 0 for a plain token.
  PcdVariableField Variable;  // With no name, the value lives in the database.
};

class PcdDatabaseWriter {
 public:
  // The room for the whole image. A table that needs more fails to compile, since constant
  // evaluation doesn't allow an access past the array.
  static constexpr UINTN kCapacity = 4096;

  // FirstNumber is the local token number of the table's first token.
  constexpr PcdDatabaseWriter(std::span<const PcdToken> Tokens, UINT16 FirstNumber);

  constexpr std::span<const UINT8> Bytes() const { return {mBytes.data(), mSize}; }

 private:
  // Sizes are rounded up to a multiple of 8, so 5 bytes take 8 and 16 bytes take 16. The new bytes
  // are still zero, which the callers count on.
  constexpr UINT32 Reserve(UINTN Size) {
    const UINT32 Offset = mSize;
    mSize += (Size + 7) / 8 * 8;
    return Offset;
  }

  // Index counts elements of T, not bytes, so T must be exactly the type of the table's entries.
  template <class T>
  constexpr void Put(UINT32 Table, UINTN Index, const T& Value) {
    std::ranges::copy(std::bit_cast<std::array<UINT8, sizeof(T)>>(Value), &mBytes[Table + Index * sizeof(T)]);
  }

  constexpr UINT32 AddRecord(const auto& Value) {
    const UINT32 Offset = Reserve(sizeof Value);
    Put(Offset, 0, Value);
    return Offset;
  }

  // The result is relative to the string table, unlike that of AddRecord, which counts from the
  // start of the image. The terminator is never written: the room for it is reserved and already
  // zero. A Room larger than the string leaves space for a longer value.
  template <class Char>
  constexpr UINT32 AddString(std::basic_string_view<Char> String, UINTN Room = 0) {
    const UINT32 Offset = Reserve(std::max((String.size() + 1) * sizeof(Char), Room));
    for (UINTN Index = 0; Index < String.size(); ++Index)
      Put(Offset, Index, String[Index]);
    return Offset - mHeader.StringTableOffset;
  }

  // Returns the index of an equal GUID if there is one, so tokens of one space share a single
  // entry.
  constexpr UINT16 AddGuid(const EFI_GUID& Guid) {
    const auto Wanted = std::bit_cast<std::array<UINT8, sizeof Guid>>(Guid);
    for (UINT16 Index = 0; Index < mHeader.GuidCount; ++Index)
      if (std::equal(Wanted.begin(), Wanted.end(), &mBytes[mHeader.GuidTableOffset + Index * sizeof Guid]))
        return Index;
    Put(mHeader.GuidTableOffset, mHeader.GuidCount, Guid);
    return mHeader.GuidCount++;
  }

  constexpr void Add(const PcdToken& Token, UINT16 Index, UINT16 TokenNumber) {
    constexpr UINT32 kDatumSizes[] = {1, 2, 4, 8, 1, 0};  // By EFI_PCD_TYPE.
    const bool Pointer = Token.Type == EFI_PCD_TYPE_PTR;
    PcdStorage Storage = Pointer ? PcdStorage::String : PcdStorage::Data;
    // Both arms become a UINT64, so the record takes 8 bytes either way: the value itself, or the
    // offset of the pointer's string.
    UINT32 Offset = AddRecord(Pointer ? AddString(Token.Bytes, Token.MaximumSize) : Token.Number);
    if (const PcdVariableField& Field = Token.Variable; !Field.Name.empty()) {
      Storage = Pointer ? PcdStorage::HiiString : PcdStorage::Hii;
      // The record made above becomes the default that the head refers to, and the token now
      // points to the head instead.
      Offset = AddRecord(HiiTokenHead{AddString(Field.Name), Offset, AddGuid(Field.Guid), Field.Offset,
                                      Field.Attributes, Field.ReadOnly});
    }
    Put(mHeader.LocalTokenTableOffset, Index,
        LocalTokenWord::Of(Storage, kDatumSizes[Token.Type], Token.Type == EFI_PCD_TYPE_BOOL, Offset));
    Put(mHeader.NameTableOffset, Index, PcdNameEntry{AddString(Token.Space.Name), AddString(Token.Name)});
    // Size entries have no token number. They follow the order of the pointer tokens, which is why
    // they have a count of their own.
    if (Pointer)
      Put(mHeader.SizeTableOffset, mPointerCount++,
          PointerSize{Token.MaximumSize, static_cast<UINT16>(Token.Bytes.size())});
    if (Token.ExTokenNumber != 0)
      Put(mHeader.ExTokenTableOffset, mHeader.ExTokenCount++,
          ExTokenEntry{Token.ExTokenNumber, TokenNumber, AddGuid(Token.Space.Guid)});
  }

  PcdDatabaseImage mHeader{.Signature = kPcdDatabaseSignature, .BuildVersion = kPcdDatabaseVersion};
  std::array<UINT8, kCapacity> mBytes{};
  UINT32 mSize = sizeof(PcdDatabaseImage);
  UINTN mPointerCount = 0;
};

constexpr PcdDatabaseWriter::PcdDatabaseWriter(std::span<const PcdToken> Tokens, UINT16 FirstNumber) {
  const auto Count = [&](auto Wanted) { return static_cast<UINT16>(std::ranges::count_if(Tokens, Wanted)); };
  mHeader.LocalTokenCount = Tokens.size();
  mHeader.SkuIdTableOffset = Reserve(sizeof(UINT64));
  mHeader.LocalTokenTableOffset = Reserve(Tokens.size() * sizeof(LocalTokenWord));
  mHeader.NameTableOffset = Reserve(Tokens.size() * sizeof(PcdNameEntry));
  mHeader.ExTokenTableOffset =
      Reserve(Count([](auto& Token) { return Token.ExTokenNumber != 0; }) * sizeof(ExTokenEntry));
  mHeader.SizeTableOffset =
      Reserve(Count([](auto& Token) { return Token.Type == EFI_PCD_TYPE_PTR; }) * sizeof(PointerSize));
  // This is an upper bound, since AddGuid stores equal GUIDs once. Unused entries stay zero.
  mHeader.GuidTableOffset = Reserve(2 * Tokens.size() * sizeof(EFI_GUID));  // A space and a vendor for each, at most.
  // Strings and value records share the space from here on, so the tables above must all be
  // reserved by now.
  mHeader.StringTableOffset = mSize;
  for (UINTN Index = 0; Index < Tokens.size(); ++Index)
    Add(Tokens[Index], Index, FirstNumber + Index);
  // The length is known only after the last token has been added.
  mHeader.Length = mHeader.LengthForAllSkus = mSize;
  Put(0, 0, mHeader);
}

template <const auto& Tokens, UINT16 FirstNumber>
consteval auto LayOutPcdDatabase() {
  // The writer has to be a constant itself, because the size of its result is used as an array
  // bound.
  constexpr PcdDatabaseWriter Writer(Tokens, FirstNumber);
  std::array<UINT8, Writer.Bytes().size()> Image;
  std::ranges::copy(Writer.Bytes(), Image.begin());
  return Image;
}
