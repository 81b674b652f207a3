// The encoder looks one byte ahead: a match is sent only when the match at the next position is no longer. Tokens
// gather in a buffer until it is nearly full, and each buffer becomes one block with codes of its own.
#include "shell/commands/debug1/compress/Compress.h"

#include <algorithm>
#include <bit>

#include "shell/commands/debug1/compress/HuffmanCode.h"
#include "shell/commands/debug1/compress/MatchTree.h"

namespace Compression {
namespace {

constexpr UINTN kHeaderSize = sizeof(CompressedHeader);

// The token buffer is asked for this much, then for nine tenths of that while the pool refuses, down to the least.
constexpr UINTN kTokenRoom = 16 * 1024;
constexpr UINTN kLeastTokenRoom = 4 * 1024;
// A flag byte and eight matches of three bytes each.
constexpr UINTN kTokenGroupRoom = 3 * 8;

// Bytes go to the destination while there is room for them, and are counted either way.
class Output {
 public:
  Output(UINT8* Destination, UINTN Limit) : mDestination(Destination), mLimit(Limit) {}

  void Put(UINT8 Byte) {
    if (mCursor < mLimit)
      mDestination[mCursor] = Byte;
    ++mCursor;
  }
  void EmitUint32(UINTN Offset, UINT32 Value) {
    for (UINTN Index = 0; Index < sizeof Value; ++Index)
      if (Offset + Index < mLimit)
        mDestination[Offset + Index] = static_cast<UINT8>(Value >> 8 * Index);
  }
  UINTN Cursor() const { return mCursor; }
  bool HasRoom() const { return mCursor < mLimit; }

 private:
  UINT8* mDestination;
  UINTN mLimit;
  UINTN mCursor = 0;
};

// Most significant bit first. Bits that do not fill a byte by the end are dropped.
class BitWriter {
 public:
  explicit BitWriter(Output& To) : mTo(To) {}

  void EmitBits(UINTN Count, UINT32 Value) {
    mHeld = mHeld << Count | (Value & ((UINT32{1} << Count) - 1));
    for (mHeldCount += Count; mHeldCount >= 8;) {
      mHeldCount -= 8;
      mTo.Put(static_cast<UINT8>(mHeld >> mHeldCount));
    }
    mHeld &= (UINT32{1} << mHeldCount) - 1;
  }

 private:
  Output& mTo;
  UINT32 mHeld = 0;
  UINTN mHeldCount = 0;
};

// One code tree: the lengths and codes of its symbols.
template <UINTN Symbols>
struct Code {
  UINT8 Lengths[Symbols];
  UINT16 Codes[Symbols];
  HuffmanCode::Tree Tree;

  bool HasSeveral() const { return Tree.Root >= Symbols; }
  void EmitSymbol(BitWriter& Bits, UINTN Symbol) const { Bits.EmitBits(Lengths[Symbol], Codes[Symbol]); }
};

// Literals and matches are buffered by eight behind a flag byte, whose bits, the highest first, tell the matches:
// a match is its length symbol's low byte and its position value in two bytes, high first.
class BlockCoder {
 public:
  void Begin(ByteSpan Tokens, BitWriter& Bits) {
    mTokens = Tokens;
    mBits = &Bits;
  }

  void BufferToken(UINTN Symbol, UINTN PositionValue);

  // Sends what is buffered as one block, which may be empty.
  void EmitBlock();

 private:
  void PutCharacterLengths();
  void CountPreTreeFrequencies(UINTN Count);
  void EmitTreeLengths(std::span<const UINT8> Lengths, UINTN CountBits, UINTN SkipAfter);
  void PutTokens();
  static UINTN LengthCount(std::span<const UINT8> Lengths);

  // The position slot of a value: its number of significant bits.
  static UINTN SlotOf(UINTN PositionValue) { return std::bit_width(PositionValue); }

  ByteSpan mTokens;
  UINTN mFill;
  UINTN mFlagAt;
  UINT8 mMask;
  BitWriter* mBits;
  UINT16 mCharacterFrequency[kCharacterSymbols];
  UINT16 mPositionFrequency[kPositionSymbols];
  UINT16 mPreTreeFrequency[kPreTreeSymbols];
  Code<kCharacterSymbols> mCharacters;
  Code<kPreTreeSymbols> mPreTree;
  Code<kPositionSymbols> mPositions;
  HuffmanCode mBuilder;
};

void BlockCoder::BufferToken(UINTN Symbol, UINTN PositionValue) {
  mMask >>= 1;
  if (mMask == 0) {
    mMask = 0x80;
    if (mFill >= mTokens.size() - kTokenGroupRoom) {
      EmitBlock();
      mFill = 0;
    }
    mFlagAt = mFill++;
    mTokens[mFlagAt] = 0;
  }
  mTokens[mFill++] = static_cast<UINT8>(Symbol);
  ++mCharacterFrequency[Symbol];
  if (Symbol >= kLiteralSymbols) {
    mTokens[mFlagAt] |= mMask;
    mTokens[mFill++] = static_cast<UINT8>(PositionValue >> 8);
    mTokens[mFill++] = static_cast<UINT8>(PositionValue);
    ++mPositionFrequency[SlotOf(PositionValue)];
  }
}

void BlockCoder::EmitBlock() {
  BitWriter& Bits = *mBits;
  mCharacters.Tree = mBuilder.BuildHuffmanCode(mCharacterFrequency, mCharacters.Lengths, mCharacters.Codes);
  Bits.EmitBits(kBlockCountBits, mCharacters.Tree.Count);
  if (mCharacters.HasSeveral()) {
    PutCharacterLengths();
  } else {
    Bits.EmitBits(kPreTreeCountBits, 0);
    Bits.EmitBits(kPreTreeCountBits, 0);
    Bits.EmitBits(kCharacterCountBits, 0);
    Bits.EmitBits(kCharacterCountBits, mCharacters.Tree.Root);
  }

  mPositions.Tree = mBuilder.BuildHuffmanCode(mPositionFrequency, mPositions.Lengths, mPositions.Codes);
  if (mPositions.HasSeveral()) {
    EmitTreeLengths(mPositions.Lengths, kPositionCountBits, 0);
  } else {
    Bits.EmitBits(kPositionCountBits, 0);
    Bits.EmitBits(kPositionCountBits, mPositions.Tree.Root);
  }

  PutTokens();
  std::ranges::fill(mCharacterFrequency, 0);
  std::ranges::fill(mPositionFrequency, 0);
}

UINTN BlockCoder::LengthCount(std::span<const UINT8> Lengths) {
  UINTN Count = Lengths.size();
  while (Count > 0 && Lengths[Count - 1] == 0)
    --Count;
  return Count;
}

// The lengths of the literal and length code go through the pre-tree: a length k is symbol k + 2, and runs of
// zero lengths are symbols 0 (one zero), 1 (3 to 18) and 2 (20 or more). A run of 19 is one zero and a run of 18.
void BlockCoder::PutCharacterLengths() {
  BitWriter& Bits = *mBits;
  const UINTN Count = LengthCount(mCharacters.Lengths);
  CountPreTreeFrequencies(Count);
  mPreTree.Tree = mBuilder.BuildHuffmanCode(mPreTreeFrequency, mPreTree.Lengths, mPreTree.Codes);
  if (mPreTree.HasSeveral()) {
    EmitTreeLengths(mPreTree.Lengths, kPreTreeCountBits, kPreTreeSkipAfter);
  } else {
    Bits.EmitBits(kPreTreeCountBits, 0);
    Bits.EmitBits(kPreTreeCountBits, mPreTree.Tree.Root);
  }

  Bits.EmitBits(kCharacterCountBits, Count);
  for (UINTN Index = 0; Index < Count;) {
    const UINT8 Length = mCharacters.Lengths[Index++];
    if (Length != 0) {
      mPreTree.EmitSymbol(Bits, Length + 2U);
      continue;
    }
    UINTN Zeros = 1;
    for (; Index < Count && mCharacters.Lengths[Index] == 0; ++Index)
      ++Zeros;
    if (Zeros <= 2) {
      for (; Zeros > 0; --Zeros)
        mPreTree.EmitSymbol(Bits, 0);
    } else if (Zeros <= 18) {
      mPreTree.EmitSymbol(Bits, 1);
      Bits.EmitBits(kShortZeroRunBits, static_cast<UINT32>(Zeros - 3));
    } else if (Zeros == 19) {
      mPreTree.EmitSymbol(Bits, 0);
      mPreTree.EmitSymbol(Bits, 1);
      Bits.EmitBits(kShortZeroRunBits, 15);
    } else {
      mPreTree.EmitSymbol(Bits, 2);
      Bits.EmitBits(kLongZeroRunBits, static_cast<UINT32>(Zeros - 20));
    }
  }
}

void BlockCoder::CountPreTreeFrequencies(UINTN Count) {
  std::ranges::fill(mPreTreeFrequency, 0);
  for (UINTN Index = 0; Index < Count;) {
    const UINT8 Length = mCharacters.Lengths[Index++];
    if (Length != 0) {
      ++mPreTreeFrequency[Length + 2];
      continue;
    }
    UINTN Zeros = 1;
    for (; Index < Count && mCharacters.Lengths[Index] == 0; ++Index)
      ++Zeros;
    if (Zeros <= 2) {
      mPreTreeFrequency[0] += static_cast<UINT16>(Zeros);
    } else if (Zeros <= 18) {
      ++mPreTreeFrequency[1];
    } else if (Zeros == 19) {
      ++mPreTreeFrequency[0];
      ++mPreTreeFrequency[1];
    } else {
      ++mPreTreeFrequency[2];
    }
  }
}

// Lengths up to 6 take three bits; a longer length k is k - 4 one bits and a zero after the three bits 111.
void BlockCoder::EmitTreeLengths(std::span<const UINT8> Lengths, UINTN CountBits, UINTN SkipAfter) {
  BitWriter& Bits = *mBits;
  const UINTN Count = LengthCount(Lengths);
  Bits.EmitBits(CountBits, static_cast<UINT32>(Count));
  for (UINTN Index = 0; Index < Count;) {
    const UINTN Length = Lengths[Index++];
    if (Length <= kLongestPlainLength)
      Bits.EmitBits(kPlainLengthBits, static_cast<UINT32>(Length));
    else
      Bits.EmitBits(Length - 3, (UINT32{1} << (Length - 3)) - 2);
    if (Index == SkipAfter) {
      UINTN Skipped = 0;
      for (; Index < SkipAfter + 3 && Lengths[Index] == 0; ++Index)
        ++Skipped;
      Bits.EmitBits(kPreTreeSkipBits, static_cast<UINT32>(Skipped));
    }
  }
}

void BlockCoder::PutTokens() {
  BitWriter& Bits = *mBits;
  UINTN At = 0;
  UINT8 Flags = 0;
  for (UINTN Index = 0; Index < mCharacters.Tree.Count; ++Index) {
    Flags = Index % 8 == 0 ? mTokens[At++] : static_cast<UINT8>(Flags << 1);
    if ((Flags & 0x80) == 0) {
      mCharacters.EmitSymbol(Bits, mTokens[At++]);
      continue;
    }
    mCharacters.EmitSymbol(Bits, mTokens[At++] + kLiteralSymbols);
    const UINTN PositionValue = UINTN{mTokens[At]} << 8 | mTokens[At + 1];
    At += 2;
    const UINTN Slot = SlotOf(PositionValue);
    mPositions.EmitSymbol(Bits, Slot);
    if (Slot > 1)
      Bits.EmitBits(Slot - 1, static_cast<UINT32>(PositionValue));
  }
}

// Zeroed pool memory for a work area; Owned frees it.
template <class T>
Result<Owned<T>> WorkArea() {
  return MakeSized<T>(sizeof(T));
}

Result<Buffer> TokenBuffer() {
  for (UINTN Size = kTokenRoom; Size >= kLeastTokenRoom; Size = Size / 10 * 9)
    if (auto Tokens = Buffer::OfSize(Size))
      return std::move(*Tokens);
  return Failure(EFI_OUT_OF_RESOURCES);
}

// Sends a literal for each byte that no match of at least three bytes covers, and a match where the next position
// does not have a longer one.
void Encode(ConstByteSpan Source, MatchTree& Tree, BlockCoder& Blocks) {
  Tree.Begin(Source);
  Tree.CapMatch();
  while (Tree.Remainder() > 0) {
    const Match Previous = Tree.LongestMatch();
    Tree.AdvanceMatchWindow();
    Tree.CapMatch();
    if (Tree.LongestMatch().Length > Previous.Length || Previous.Length < kShortestMatch) {
      Blocks.BufferToken(Tree.ByteBefore(), 0);
      continue;
    }
    // Distance - 1, where the match began one position back.
    const UINTN PositionValue = (Tree.Position() - Previous.Position - 2) & (kWindow - 1);
    Blocks.BufferToken(Previous.Length + kLiteralSymbols - kShortestMatch, PositionValue);
    for (UINTN Covered = 1; Covered < Previous.Length; ++Covered)
      Tree.AdvanceMatchWindow();
    Tree.CapMatch();
  }
}

}  // namespace
}  // namespace Compression

EFI_STATUS CompressBuffer(ConstByteSpan Source, UINT8* Destination, UINTN& DestinationSize) {
  using namespace Compression;
  if (Source.size() > MAX_UINT32)
    return EFI_BAD_BUFFER_SIZE;

  Output Out(Destination, DestinationSize);
  for (UINTN Index = 0; Index < kHeaderSize; ++Index)
    Out.Put(0);
  {
    const auto Tree = TRY(WorkArea<MatchTree>());
    const auto Blocks = TRY(WorkArea<BlockCoder>());
    Buffer Tokens = TRY(TokenBuffer());
    BitWriter Bits(Out);
    Blocks->Begin(Tokens, Bits);
    Encode(Source, *Tree, *Blocks);
    Blocks->EmitBlock();
    Bits.EmitBits(7, 0);  // Every bit of the stream reaches a byte.
  }

  const UINTN StreamSize = Out.Cursor() - kHeaderSize;
  if (Out.HasRoom())
    Out.Put(0);
  Out.EmitUint32(0, static_cast<UINT32>(StreamSize + 1));
  Out.EmitUint32(4, static_cast<UINT32>(Source.size()));
  const UINTN Needed = StreamSize + 1 + kHeaderSize;
  const UINTN Given = std::exchange(DestinationSize, Needed);
  return Needed > Given ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS;
}
