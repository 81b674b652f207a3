// The dictionary of the encoder: the last 8 KiB of input, and a tree of every string that begins in it.
#pragma once

#include "lib/base/Memory.h"
#include "uefi/Compression.h"

namespace Compression {

inline constexpr UINTN kWindow = UINTN{1} << kWindowBits;

struct Match {
  UINTN Length;
  UINTN Position;  // A window index below the current position, where the match begins.
};

// The window text holds two halves and a look-ahead: the current position runs through the upper half, and when it
// reaches the end the upper half and the look-ahead slide down and the input refills behind them.
//
// Every string of the window hangs in a tree by its bytes. Node numbers are 16 bits:
//   1 to kWindow - 1       internal nodes, each standing for a string that several positions share;
//   kWindow + b            the root for the strings that begin with byte b;
//   kWindow to 2 x kWindow - 1 also the leaves: the window index at which a string begins.
// A node's children are found by hashing it with the next byte; each hash slot heads a doubly linked chain.
// An internal node keeps one position whose string passes through it, so that its bytes can be compared. Those
// positions are brought up to date lazily: a node marked to percolate takes the next position that passes.
//
// Made in zeroed memory, and started with Begin.
class MatchTree {
 public:
  // Loads the first part of the input, and inserts its first position.
  void Begin(ConstByteSpan Source);

  // Moves on by one byte, refilling the window when it is full, and finds the longest match at the new position.
  void AdvanceMatchWindow();

  // The input bytes at and after the current position.
  UINTN Remainder() const { return mRemainder; }
  Match LongestMatch() const { return {mMatchLength, mMatchPosition}; }
  UINTN Position() const { return mPosition; }
  UINT8 ByteBefore() const { return mText[mPosition - 1]; }

  // A match is never longer than the input that is left.
  void CapMatch() { mMatchLength = std::min(mMatchLength, mRemainder); }

 private:
  void Slide();
  void InsertMatchNode();
  void Descend(UINT16 Parent, UINT16 Child);
  void Delete();
  void Split(UINT16 Old);
  void Percolate(UINT16 From);
  UINT16 FindTreeChild(UINT16 Parent, UINT8 Byte);
  void LinkTreeChild(UINT16 Parent, UINT8 Byte, UINT16 Child);
  void TakePlace(UINT16 Old, UINT16 New);
  void Unlink(UINT16 Node);
  UINTN Unwrapped(UINTN Index) const { return Index >= mPosition ? Index - kWindow : Index; }
  UINTN Fill(UINTN At, UINTN Count);

  static constexpr UINTN kRoots = 256;
  static constexpr UINTN kNodes = kWindow + kRoots;  // Internal nodes and roots.
  static constexpr UINTN kHashBase = 2 * kWindow;
  static constexpr UINTN kHashStep = UINTN{1} << (kWindowBits - 9);
  static constexpr UINTN kLinks = kHashBase + kNodes - 1 + kHashStep * (kRoots - 1) + 1;
  static constexpr UINT16 kNone = 0;
  static constexpr UINT16 kPercolating = 0x8000;

  static constexpr UINT16 Root(UINT8 Byte) { return static_cast<UINT16>(kWindow + Byte); }
  static constexpr UINTN Hash(UINT16 Parent, UINT8 Byte) { return Parent + kHashStep * Byte + kHashBase; }
  static constexpr bool IsLeaf(UINT16 Node) { return Node >= kWindow; }

  UINT8 mText[2 * kWindow + kLongestMatch];
  UINT8 mLevel[kNodes];       // The length of the string that a node stands for; 1 for a root.
  UINT8 mChildCount[kNodes];  // Counted modulo 256, which only roots exceed.
  UINT16 mNodePosition[kNodes];
  UINT16 mParent[2 * kWindow];
  UINT16 mPrevious[2 * kWindow];
  // Sibling chains, the free chain of internal nodes, and the hash slots. A leaf that a longer match pushed out
  // keeps here the leaf that took its place.
  UINT16 mNext[kLinks];
  UINT16 mFreeNode;

  ConstByteSpan mUnread;
  UINTN mPosition;
  UINTN mRemainder;
  UINTN mMatchLength;
  UINTN mMatchPosition;
};

}  // namespace Compression
