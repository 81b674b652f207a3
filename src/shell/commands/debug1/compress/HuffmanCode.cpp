// The two rarest items of a heap become one node until one is left. Leaves deeper than 16 are then counted at 16
// and the counts are evened out until they describe a complete code, and the lengths go to the symbols in the order
// in which they left the heap, so the rarest get the longest.
#include "shell/commands/debug1/compress/HuffmanCode.h"

namespace Compression {

HuffmanCode::Tree HuffmanCode::BuildHuffmanCode(std::span<const UINT16> Frequencies, std::span<UINT8> Lengths,
                                                std::span<UINT16> Codes) {
  mSymbols = mNodes = Frequencies.size();
  mHeapSize = 0;
  mHeap[1] = 0;
  for (UINTN Symbol = 0; Symbol < mSymbols; ++Symbol) {
    mFrequency[Symbol] = Frequencies[Symbol];
    Lengths[Symbol] = 0;
    if (Frequencies[Symbol] != 0)
      mHeap[++mHeapSize] = static_cast<UINT16>(Symbol);
  }
  if (mHeapSize < 2) {
    Codes[mHeap[1]] = 0;
    return {mHeap[1], mFrequency[mHeap[1]]};
  }

  for (UINTN Slot = mHeapSize / 2; Slot >= 1; --Slot)
    SiftHeapDown(Slot);
  mLeaves = 0;
  UINT16 Node = 0;
  do {
    // The rarest leaves the heap; the next rarest stays on top, to be replaced by the node of both.
    const UINT16 First = mHeap[1];
    if (First < mSymbols)
      mLeafOrder[mLeaves++] = First;
    mHeap[1] = mHeap[mHeapSize--];
    SiftHeapDown(1);
    const UINT16 Second = mHeap[1];
    if (Second < mSymbols)
      mLeafOrder[mLeaves++] = Second;
    Node = static_cast<UINT16>(mNodes++);
    mFrequency[Node] = mFrequency[First] + mFrequency[Second];
    mHeap[1] = Node;
    SiftHeapDown(1);
    mLeft[Node] = First;
    mRight[Node] = Second;
  } while (mHeapSize > 1);

  TallyDepths();
  LimitDepths();
  HandOutLengths(Lengths);
  AssignCodes(Lengths, Codes);
  return {Node, mFrequency[Node]};
}

// Of two children the right one is taken only when it is strictly rarer.
void HuffmanCode::SiftHeapDown(UINTN Slot) {
  const UINT16 Item = mHeap[Slot];
  for (UINTN Child = 2 * Slot; Child <= mHeapSize; Child = 2 * Slot) {
    if (Child < mHeapSize && mFrequency[mHeap[Child]] > mFrequency[mHeap[Child + 1]])
      ++Child;
    if (mFrequency[Item] <= mFrequency[mHeap[Child]])
      break;
    mHeap[Slot] = mHeap[Child];
    Slot = Child;
  }
  mHeap[Slot] = Item;
}

// A node is made after both of its children, so going down by number from the root meets every parent first.
void HuffmanCode::TallyDepths() {
  std::ranges::fill(mPerDepth, 0);
  mDepth[mNodes - 1] = 0;
  for (UINTN Node = mNodes - 1; Node >= mSymbols; --Node)
    mDepth[mLeft[Node]] = mDepth[mRight[Node]] = mDepth[Node] + 1;
  for (UINTN Symbol = 0; Symbol < mSymbols; ++Symbol)
    if (mFrequency[Symbol] != 0)
      ++mPerDepth[std::min<UINTN>(mDepth[Symbol], kLongestCode)];
}

// Each code of length d takes 2^(16 - d) of the 2^16 strings of 16 bits. Leaves moved up to 16 take too many; each
// pass gives one back by dropping a leaf of 16 and pushing the deepest shorter leaf down a level, beside a new one.
void HuffmanCode::LimitDepths() {
  UINT32 Taken = 0;
  for (UINTN Depth = 1; Depth <= kLongestCode; ++Depth)
    Taken += UINT32{mPerDepth[Depth]} << (kLongestCode - Depth);
  for (; Taken != UINT32{1} << kLongestCode; --Taken) {
    --mPerDepth[kLongestCode];
    for (UINTN Depth = kLongestCode - 1; Depth > 0; --Depth) {
      if (mPerDepth[Depth] != 0) {
        --mPerDepth[Depth];
        mPerDepth[Depth + 1] += 2;
        break;
      }
    }
  }
}

void HuffmanCode::HandOutLengths(std::span<UINT8> Lengths) const {
  const UINT16* Next = mLeafOrder;
  for (UINTN Depth = kLongestCode; Depth > 0; --Depth)
    for (UINTN Count = mPerDepth[Depth]; Count > 0; --Count)
      Lengths[*Next++] = static_cast<UINT8>(Depth);
}

void HuffmanCode::AssignCodes(std::span<const UINT8> Lengths, std::span<UINT16> Codes) const {
  UINT16 Start[kLongestCode + 2] = {};
  for (UINTN Length = 1; Length <= kLongestCode; ++Length)
    Start[Length + 1] = static_cast<UINT16>((Start[Length] + mPerDepth[Length]) << 1);
  for (UINTN Symbol = 0; Symbol < mSymbols; ++Symbol)
    if (Lengths[Symbol] != 0)
      Codes[Symbol] = Start[Lengths[Symbol]]++;
}

}  // namespace Compression
