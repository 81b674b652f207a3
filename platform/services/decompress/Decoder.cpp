// Each block begins with its symbol count and three code trees, sent as code lengths: the pre-tree, whose codes
// carry the lengths of the literal and length tree, then that tree, then the tree of position slots. A tree with
// a single symbol is sent as that symbol alone, and its code then takes no bits.
#include "platform/services/decompress/Decoder.h"

#include <algorithm>

#include "lib/base/Reader.h"
#include "uefi/Compression.h"

namespace {

using namespace Compression;

// A length of 7 or more after the three bits 111.
constexpr UINT32 kUnaryLengthMark = kLongestPlainLength + 1;

// The stream is read most significant bit first; beyond its end it reads as zeros, as the encoder's flush
// leaves the last byte short. Only a damaged stream takes bits that are not there.
class BitReader {
 public:
  explicit BitReader(ConstByteSpan Stream) : mStream(Stream) {}

  // The next Count bits, 1 to 24 of them, left where they are.
  UINT32 Peek(UINTN Count) {
    while (mHeld <= 56) {
      const UINT64 Byte = mNext < mStream.size() ? mStream[mNext++] : 0;
      mBits |= Byte << (56 - mHeld);
      mHeld += 8;
    }
    return static_cast<UINT32>(mBits >> (64 - Count));
  }

  // Only after a Peek of at least Count bits.
  void Skip(UINTN Count) {
    mBits <<= Count;
    mHeld -= Count;
    mTaken += Count;
  }

  bool Overrun() const { return mTaken > UINT64{mStream.size()} * 8; }

  UINT32 Take(UINTN Count) {
    if (Count == 0)
      return 0;
    const UINT32 Value = Peek(Count);
    Skip(Count);
    return Value;
  }

 private:
  ConstByteSpan mStream;
  UINTN mNext = 0;
  UINT64 mBits = 0;  // Held bits at the top.
  UINTN mHeld = 0;
  UINT64 mTaken = 0;
};

// A canonical code: within each length, codes count up in symbol order, and each length's first code follows the
// last of the length before it, shifted left by one.
template <UINTN Symbols>
class CodeTable {
 public:
  void MakeSingle(UINT16 Symbol) {
    std::ranges::fill(mCount, 0);
    mSymbols[0] = Symbol;
  }

  // Only a complete code is taken: every string of 16 bits must begin with exactly one code.
  EFI_STATUS Make(std::span<const UINT8, Symbols> Lengths) {
    std::ranges::fill(mCount, 0);
    for (const UINT8 Length : Lengths)
      ++mCount[Length];
    UINT32 Room = 0;
    for (UINTN Length = 1; Length <= kLongestCode; ++Length)
      Room += UINT32{mCount[Length]} << (kLongestCode - Length);
    if (Room != UINT32{1} << kLongestCode)
      return EFI_INVALID_PARAMETER;

    UINT16 Next[kLongestCode + 1] = {};
    for (UINTN Length = 1; Length < kLongestCode; ++Length)
      Next[Length + 1] = Next[Length] + mCount[Length];
    for (UINTN Symbol = 0; Symbol < Symbols; ++Symbol)
      if (Lengths[Symbol] != 0)
        mSymbols[Next[Lengths[Symbol]]++] = static_cast<UINT16>(Symbol);
    mCount[0] = 1;  // Marks a code of several symbols.
    return EFI_SUCCESS;
  }

  UINT16 Decode(BitReader& Bits) const {
    if (mCount[0] == 0)
      return mSymbols[0];
    const UINT32 Ahead = Bits.Peek(kLongestCode);
    UINT32 Code = 0, First = 0, Index = 0;
    for (UINTN Length = 1;; ++Length) {
      Code |= (Ahead >> (kLongestCode - Length)) & 1;
      if (Code - First < mCount[Length]) {
        Bits.Skip(Length);
        return mSymbols[Index + Code - First];
      }
      Index += mCount[Length];
      First = (First + mCount[Length]) << 1;
      Code <<= 1;
    }
  }

 private:
  UINT16 mCount[kLongestCode + 1];  // Codes of each length; [0] tells a code of several symbols from a single one.
  UINT16 mSymbols[Symbols];         // By length, then by symbol.
};

struct Tables {
  CodeTable<kPreTreeSymbols> PreTree;
  CodeTable<kCharacterSymbols> Characters;
  CodeTable<kPositionSymbols> Positions;
  UINT8 Lengths[kCharacterSymbols];
};

class Expansion {
 public:
  Expansion(ConstByteSpan Stream, Tables& Codes) : mBits(Stream), mCodes(Codes) {}

  EFI_STATUS Fill(ByteSpan Output) {
    for (UINTN Done = 0; Done < Output.size();) {
      if (mBlockLeft == 0)
        TRY(ReadBlockHeader());
      --mBlockLeft;
      const UINT16 Symbol = mCodes.Characters.Decode(mBits);
      // Else a header that claims much from nothing would have it expanded in full.
      if (mBits.Overrun())
        return EFI_INVALID_PARAMETER;
      if (Symbol < kLiteralSymbols) {
        Output[Done++] = static_cast<UINT8>(Symbol);
        continue;
      }
      const UINTN Length = Symbol - kLiteralSymbols + kShortestMatch;
      const UINTN Distance = DecodePosition() + 1;
      if (Distance > Done)
        return EFI_INVALID_PARAMETER;
      // A match that runs past the original size is cut there.
      for (const UINTN End = Done + std::min(Length, Output.size() - Done); Done < End; ++Done)
        Output[Done] = Output[Done - Distance];
    }
    return EFI_SUCCESS;
  }

 private:
  EFI_STATUS ReadBlockHeader() {
    // A count of 0 stands for 65536 symbols, as the counter wraps in other readers of the format.
    mBlockLeft = mBits.Take(kBlockCountBits);
    if (mBlockLeft == 0)
      mBlockLeft = UINT32{1} << kBlockCountBits;
    TRY(ReadLengths(mCodes.PreTree, kPreTreeCountBits, kPreTreeSkipAfter));
    TRY(ReadCharacterLengths());
    return ReadLengths(mCodes.Positions, kPositionCountBits, 0);
  }

  // The count of lengths in CountBits; a count of 0 is followed by the only symbol, in CountBits too.
  template <UINTN Symbols>
  EFI_STATUS ReadLengths(CodeTable<Symbols>& Code, UINTN CountBits, UINTN SkipAfter) {
    const UINT32 Count = mBits.Take(CountBits);
    if (Count == 0)
      return MakeSingle(Code, mBits.Take(CountBits));
    if (Count > Symbols)
      return EFI_INVALID_PARAMETER;
    UINT8 Lengths[Symbols] = {};
    for (UINTN Index = 0; Index < Count;) {
      Lengths[Index++] = static_cast<UINT8>(TRY(ReadLength()));
      if (Index == SkipAfter)
        Index += mBits.Take(kPreTreeSkipBits);
    }
    return Code.Make(Lengths);
  }

  Result<UINT32> ReadLength() {
    constexpr UINTN kUnaryBits = kLongestCode - kUnaryLengthMark + 1;
    const UINT32 Ahead = mBits.Peek(kPlainLengthBits + kUnaryBits);
    UINT32 Length = Ahead >> kUnaryBits;
    if (Length < kUnaryLengthMark) {
      mBits.Skip(kPlainLengthBits);
      return Length;
    }
    for (UINT32 Bit = UINT32{1} << (kUnaryBits - 1); (Ahead & Bit) != 0; Bit >>= 1)
      if (++Length > kLongestCode)
        return Failure(EFI_INVALID_PARAMETER);
    mBits.Skip(kPlainLengthBits + (Length - kUnaryLengthMark) + 1);  // The mark, the ones and the zero after them.
    return Length;
  }

  EFI_STATUS ReadCharacterLengths() {
    const UINT32 Count = mBits.Take(kCharacterCountBits);
    if (Count == 0)
      return MakeSingle(mCodes.Characters, mBits.Take(kCharacterCountBits));
    if (Count > kCharacterSymbols)
      return EFI_INVALID_PARAMETER;
    std::span<UINT8, kCharacterSymbols> Lengths = mCodes.Lengths;
    std::ranges::fill(Lengths, 0);
    for (UINTN Index = 0; Index < Count;) {
      const UINT16 Code = mCodes.PreTree.Decode(mBits);
      UINTN Zeros = 0;
      switch (Code) {
        case 0: Zeros = 1; break;
        case 1: Zeros = mBits.Take(kShortZeroRunBits) + 3; break;
        case 2: Zeros = mBits.Take(kLongZeroRunBits) + 20; break;
        default: Lengths[Index++] = static_cast<UINT8>(Code - 2); continue;
      }
      Index = std::min(Index + Zeros, kCharacterSymbols);
    }
    return mCodes.Characters.Make(Lengths);
  }

  template <UINTN Symbols>
  static EFI_STATUS MakeSingle(CodeTable<Symbols>& Code, UINT32 Symbol) {
    if (Symbol >= Symbols)
      return EFI_INVALID_PARAMETER;
    Code.MakeSingle(static_cast<UINT16>(Symbol));
    return EFI_SUCCESS;
  }

  // Slot k > 1 stands for 2^(k-1) and the k - 1 bits that follow; slots 0 and 1 for themselves.
  UINTN DecodePosition() {
    const UINT16 Slot = mCodes.Positions.Decode(mBits);
    return Slot <= 1 ? Slot : (UINTN{1} << (Slot - 1)) + mBits.Take(Slot - 1);
  }

  BitReader mBits;
  Tables& mCodes;
  UINT32 mBlockLeft = 0;
};

}  // namespace

const UINT32 kDecompressScratchSize = sizeof(Tables) + alignof(Tables) - 1;

Result<CompressedHeader> ReadCompressedHeader(ConstByteSpan Source) {
  const auto Header = ReadAt<CompressedHeader>(Source);
  if (!Header || Header->CompressedSize > Source.size() - sizeof(CompressedHeader))
    return Failure(EFI_INVALID_PARAMETER);
  return *Header;
}

EFI_STATUS ExpandCompressed(ConstByteSpan Source, ByteSpan Destination, ByteSpan Scratch) {
  const CompressedHeader Header = TRY(ReadCompressedHeader(Source));
  if (Destination.size() < Header.OriginalSize || Scratch.size() < kDecompressScratchSize)
    return EFI_INVALID_PARAMETER;
  const UINTN Misalignment = reinterpret_cast<UINTN>(Scratch.data()) % alignof(Tables);
  void* const Room = Scratch.data() + (Misalignment == 0 ? 0 : alignof(Tables) - Misalignment);
  Expansion Stream(Source.subspan(sizeof Header, Header.CompressedSize), *new (Room) Tables);
  return Stream.Fill(Destination.first(Header.OriginalSize));
}
