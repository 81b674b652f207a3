// Insertion walks down from the root of the first byte, comparing the window with the position that each node
// keeps, until the new string parts from the tree: there it splits a node, or becomes a new child. The node where
// the walk stopped gives the longest match. The previous match shortened by one byte already leads most of the way
// down, so a walk after a long match starts from there.
#include "shell/commands/debug1/compress/MatchTree.h"

#include <algorithm>

namespace Compression {

void MatchTree::Begin(ConstByteSpan Source) {
  for (UINTN Byte = 0; Byte < kRoots; ++Byte) {
    mLevel[Root(static_cast<UINT8>(Byte))] = 1;
    mNodePosition[Root(static_cast<UINT8>(Byte))] = 0;
  }
  std::fill(mParent + kWindow, mParent + 2 * kWindow, kNone);
  for (UINT16 Node = 1; Node < kWindow - 1; ++Node)
    mNext[Node] = Node + 1;
  mNext[kWindow - 1] = kNone;
  std::fill(mNext + kHashBase, std::end(mNext), kNone);
  mFreeNode = 1;

  mUnread = Source;
  mRemainder = Fill(kWindow, kWindow + kLongestMatch);
  mMatchLength = 0;
  mPosition = kWindow;
  InsertMatchNode();
}

UINTN MatchTree::Fill(UINTN At, UINTN Count) {
  const UINTN Taken = std::min(Count, mUnread.size());
  PlatMemCopy(mText + At, mUnread.data(), Taken);
  mUnread = mUnread.subspan(Taken);
  return Taken;
}

void MatchTree::AdvanceMatchWindow() {
  --mRemainder;
  if (++mPosition == 2 * kWindow)
    Slide();
  Delete();
  InsertMatchNode();
}

// The nodes are not renumbered: a position at or above the current one now stands for the index kWindow lower.
void MatchTree::Slide() {
  PlatMemCopy(mText, mText + kWindow, kWindow + kLongestMatch);
  mRemainder += Fill(kWindow + kLongestMatch, kWindow);
  mPosition = kWindow;
}

UINT16 MatchTree::FindTreeChild(UINT16 Parent, UINT8 Byte) {
  UINT16 Node = mNext[Hash(Parent, Byte)];
  mParent[kNone] = Parent;  // Ends the walk at the end of the chain.
  while (mParent[Node] != Parent)
    Node = mNext[Node];
  return Node;
}

void MatchTree::LinkTreeChild(UINT16 Parent, UINT8 Byte, UINT16 Child) {
  const UINTN Slot = Hash(Parent, Byte);
  const UINT16 First = mNext[Slot];
  mNext[Slot] = Child;
  mNext[Child] = First;
  mPrevious[First] = Child;
  mPrevious[Child] = static_cast<UINT16>(Slot);
  mParent[Child] = Parent;
  ++mChildCount[Parent];
}

// New takes Old's place in its sibling chain, under the same parent.
void MatchTree::TakePlace(UINT16 Old, UINT16 New) {
  const UINT16 Before = mPrevious[Old], After = mNext[Old];
  mPrevious[New] = Before;
  mNext[Before] = New;
  mNext[New] = After;
  mPrevious[After] = New;
  mParent[New] = mParent[Old];
}

void MatchTree::Unlink(UINT16 Node) {
  const UINT16 Before = mPrevious[Node], After = mNext[Node];
  mNext[Before] = After;
  mPrevious[After] = Before;
}

void MatchTree::Split(UINT16 Old) {
  const UINT16 New = mFreeNode;
  mFreeNode = mNext[New];
  mChildCount[New] = 0;
  TakePlace(Old, New);
  mLevel[New] = static_cast<UINT8>(mMatchLength);
  mNodePosition[New] = static_cast<UINT16>(mPosition);
  LinkTreeChild(New, mText[mMatchPosition + mMatchLength], Old);
  LinkTreeChild(New, mText[mPosition + mMatchLength], static_cast<UINT16>(mPosition));
}

// The nodes above From that wait for a position take the current one; the first that does not wait is marked to.
void MatchTree::Percolate(UINT16 From) {
  UINT16 Node = From;
  for (; (mNodePosition[Node] & kPercolating) != 0; Node = mParent[Node])
    mNodePosition[Node] = static_cast<UINT16>(mPosition);
  if (!IsLeaf(Node))
    mNodePosition[Node] = static_cast<UINT16>(mPosition | kPercolating);
}

void MatchTree::InsertMatchNode() {
  if (mMatchLength >= kShortestMatch + 1) {
    // The string here shares all but the first byte of the previous match with the string after it.
    --mMatchLength;
    UINT16 Child = static_cast<UINT16>((mMatchPosition + 1) | kWindow);
    while (mParent[Child] == kNone)
      Child = mNext[Child];
    UINT16 Parent = mParent[Child];
    while (mLevel[Parent] >= mMatchLength) {
      Child = Parent;
      Parent = mParent[Parent];
    }
    Percolate(Parent);
    Descend(Parent, Child);
    return;
  }

  const UINT16 Parent = Root(mText[mPosition]);
  const UINT16 Child = FindTreeChild(Parent, mText[mPosition + 1]);
  if (Child == kNone) {
    LinkTreeChild(Parent, mText[mPosition + 1], static_cast<UINT16>(mPosition));
    mMatchLength = 1;
    return;
  }
  mMatchLength = 2;
  Descend(Parent, Child);
}

// Child is the node under Parent that the string at the current position follows for mMatchLength bytes.
void MatchTree::Descend(UINT16 Parent, UINT16 Child) {
  for (;;) {
    UINTN Limit = kLongestMatch;
    if (IsLeaf(Child)) {
      mMatchPosition = Child;
    } else {
      Limit = mLevel[Child];
      mMatchPosition = mNodePosition[Child] & ~kPercolating;
    }
    mMatchPosition = Unwrapped(mMatchPosition);
    for (; mMatchLength < Limit; ++mMatchLength) {
      if (mText[mPosition + mMatchLength] != mText[mMatchPosition + mMatchLength]) {
        Split(Child);
        return;
      }
    }
    if (mMatchLength >= kLongestMatch)
      break;
    mNodePosition[Child] = static_cast<UINT16>(mPosition);
    Parent = Child;
    Child = FindTreeChild(Parent, mText[mPosition + mMatchLength]);
    if (Child == kNone) {
      LinkTreeChild(Parent, mText[mPosition + mMatchLength], static_cast<UINT16>(mPosition));
      return;
    }
    ++mMatchLength;
  }

  // As long a match as there can be: the new leaf replaces the old one, which keeps a pointer to it.
  TakePlace(Child, static_cast<UINT16>(mPosition));
  mParent[Child] = kNone;
  mNext[Child] = static_cast<UINT16>(mPosition);
}

// Removes the leaf of the string kWindow bytes back, which is about to leave the window, and with it a node
// that is left with a single child.
void MatchTree::Delete() {
  const UINT16 Leaf = static_cast<UINT16>(mPosition);
  if (mParent[Leaf] == kNone)
    return;
  Unlink(Leaf);
  const UINT16 Node = mParent[Leaf];
  mParent[Leaf] = kNone;
  if (IsLeaf(Node) || --mChildCount[Node] > 1)
    return;

  // The latest position of those waiting above goes up with them, since Node's own position may be about to go.
  const UINTN Kept = Unwrapped(mNodePosition[Node] & ~kPercolating);
  UINTN Latest = Kept;
  UINT16 Above = mParent[Node];
  for (; (mNodePosition[Above] & kPercolating) != 0; Above = mParent[Above]) {
    Latest = std::max(Latest, Unwrapped(mNodePosition[Above] & ~kPercolating));
    mNodePosition[Above] = static_cast<UINT16>(Latest | kWindow);
  }
  if (!IsLeaf(Above)) {
    Latest = std::max(Latest, Unwrapped(mNodePosition[Above]));
    mNodePosition[Above] = static_cast<UINT16>(Latest | kWindow | kPercolating);
  }

  const UINT16 Only = FindTreeChild(Node, mText[Kept + mLevel[Node]]);
  Unlink(Only);
  TakePlace(Node, Only);
  mParent[Node] = kNone;
  mNext[Node] = mFreeNode;
  mFreeNode = Node;
}

}  // namespace Compression
