// Building the encoder's code trees: Huffman codes of at most 16 bits, handed out canonically.
#pragma once

#include "lib/base/Memory.h"
#include "uefi/Compression.h"

namespace Compression {

inline constexpr UINTN kMostSymbols = kCharacterSymbols;

// The scratch of one build. Made in zeroed memory, like the rest of the encoder's work areas.
class HuffmanCode {
 public:
  struct Tree {
    UINT16 Root;   // The only symbol, or 0, when there are fewer than two; otherwise a node above the symbols.
    UINT16 Count;  // The frequencies added up.
  };

  // Gives each symbol a length and a code; a symbol of frequency 0 gets length 0. With fewer than two symbols every
  // length is 0 and the only one's code is 0.
  Tree BuildHuffmanCode(std::span<const UINT16> Frequencies, std::span<UINT8> Lengths, std::span<UINT16> Codes);

 private:
  void SiftHeapDown(UINTN Slot);
  void TallyDepths();
  void LimitDepths();
  void HandOutLengths(std::span<UINT8> Lengths) const;
  void AssignCodes(std::span<const UINT8> Lengths, std::span<UINT16> Codes) const;

  static constexpr UINTN kMostNodes = 2 * kMostSymbols - 1;

  UINTN mSymbols;
  UINTN mNodes;  // Symbols first, then the nodes made from them.
  UINT16 mFrequency[kMostNodes];
  UINT16 mLeft[kMostNodes], mRight[kMostNodes];
  UINT16 mDepth[kMostNodes];
  UINT16 mHeap[kMostSymbols + 1];  // From [1]: each item's frequency is at most its children's.
  UINTN mHeapSize;
  UINT16 mLeafOrder[kMostSymbols];  // The symbols as they left the heap, rarest first.
  UINTN mLeaves;
  UINT16 mPerDepth[kLongestCode + 1];
};

}  // namespace Compression
