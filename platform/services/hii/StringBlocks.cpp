// Reads every kind of string block, and writes the plain ones.
#include "platform/services/hii/StringBlocks.h"

#include "lib/base/Reader.h"
#include "uefi/hii/Package.h"

namespace {

// The eight types of text block differ from the first in these bits.
constexpr UINT8 kHasFont = EFI_HII_SIBT_STRING_SCSU ^ EFI_HII_SIBT_STRING_SCSU_FONT;
constexpr UINT8 kHasCount = EFI_HII_SIBT_STRING_SCSU ^ EFI_HII_SIBT_STRINGS_SCSU;
constexpr UINT8 kIsUcs2 = EFI_HII_SIBT_STRING_SCSU ^ EFI_HII_SIBT_STRING_UCS2;

class BlockIndexer {
 public:
  BlockIndexer(ConstByteSpan Package, Reader Blocks) : mPackage(Package), mBlocks(Blocks) {}

  Result<Vector<StringPlace>> Run() {
    while (const UINT8 Type = TRY(mBlocks.Read<UINT8>()))
      TRY(ReadBlock(Type));
    return std::move(mStrings);
  }

 private:
  EFI_STATUS ReadBlock(UINT8 Type) {
    switch (Type) {
      case EFI_HII_SIBT_DUPLICATE: return Repeat(TRY(mBlocks.Read<EFI_STRING_ID>()));
      case EFI_HII_SIBT_SKIP1: return Skip(TRY(mBlocks.Read<UINT8>()));
      case EFI_HII_SIBT_SKIP2: return Skip(TRY(mBlocks.Read<UINT16>()));
      case EFI_HII_SIBT_EXT1: return PassExtension<UINT8>();
      case EFI_HII_SIBT_EXT2: return PassExtension<UINT16>();
      case EFI_HII_SIBT_EXT4: return PassExtension<UINT32>();
      default: return ReadTextBlock(Type);
    }
  }

  EFI_STATUS ReadTextBlock(UINT8 Type) {
    if (Type < EFI_HII_SIBT_STRING_SCSU || Type > EFI_HII_SIBT_STRINGS_UCS2_FONT)
      return EFI_INVALID_PARAMETER;
    if (Type & kHasFont)
      TRY(mBlocks.Read<UINT8>());
    for (UINTN Count = Type & kHasCount ? TRY(mBlocks.Read<UINT16>()) : 1; Count > 0; --Count)
      TRY(Type & kIsUcs2 ? ReadText<CHAR16>() : ReadText<UINT8>());
    return EFI_SUCCESS;
  }

  // One character at a time, because a UCS-2 text may lie at an odd address.
  template <class Char>
  EFI_STATUS ReadText() {
    StringPlace Place{.Offset = static_cast<UINT32>(mBlocks.Rest().data() - mPackage.data()),
                      .CharacterSize = sizeof(Char)};
    while (TRY(mBlocks.Read<Char>()) != 0)
      ++Place.Length;
    return Add(Place);
  }

  EFI_STATUS Repeat(EFI_STRING_ID Id) {
    return Id != 0 && Id <= mStrings.size() ? Add(mStrings[Id - 1]) : EFI_INVALID_PARAMETER;
  }

  EFI_STATUS Add(StringPlace Place) {
    TRY(Skip(1));
    mStrings.back() = Place;
    return EFI_SUCCESS;
  }

  EFI_STATUS Skip(UINTN Count) {
    return mStrings.size() + Count <= MAX_UINT16 ? mStrings.Resize(mStrings.size() + Count) : EFI_INVALID_PARAMETER;
  }

  // The length of an extended block includes its two type bytes and itself.
  template <class Length>
  EFI_STATUS PassExtension() {
    constexpr UINTN kHeadSize = 2 * sizeof(UINT8) + sizeof(Length);
    TRY(mBlocks.Read<UINT8>());
    const UINTN Size = TRY(mBlocks.Read<Length>());
    return Size >= kHeadSize ? StatusOf(mBlocks.Take(Size - kHeadSize)) : EFI_INVALID_PARAMETER;
  }

  ConstByteSpan mPackage;
  Reader mBlocks;
  Vector<StringPlace> mStrings;
};

EFI_STATUS AppendBlock(Buffer& Package, UINT8 Type, ConstByteSpan Content) {
  TRY(Package.Append(Type));
  return Package.AppendAll(Content);
}

EFI_STATUS AppendSkip(Buffer& Package, UINT16 Count) {
  return Count != 0 ? AppendBlock(Package, EFI_HII_SIBT_SKIP2, BytesOf(Count)) : EFI_SUCCESS;
}

}  // namespace

Result<Vector<StringPlace>> IndexStringBlocks(ConstByteSpan Package, UINTN FirstBlock) {
  Reader Blocks(Package);
  TRY(Blocks.Take(FirstBlock));
  return BlockIndexer(Package, Blocks).Run();
}

EFI_STATUS AppendStringBlocks(Buffer& Package, ConstByteSpan Texts, std::span<const StringPlace> Strings) {
  UINT16 Unused = 0;
  for (const StringPlace& String : Strings) {
    if (!String.InUse()) {
      ++Unused;
      continue;
    }
    TRY(AppendSkip(Package, std::exchange(Unused, 0)));
    const UINT8 Type = String.CharacterSize == sizeof(CHAR16) ? EFI_HII_SIBT_STRING_UCS2 : EFI_HII_SIBT_STRING_SCSU;
    TRY(AppendBlock(Package, Type, String.WithTerminator(Texts)));
  }
  TRY(AppendSkip(Package, Unused));
  return Package.Append(EFI_HII_SIBT_END);
}
