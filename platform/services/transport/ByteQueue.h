// Bytes that are added at the back and taken from the front, as a stream's buffers are. Taking moves nothing
// until the taken part is the larger half, so a stream read in small pieces costs no more than one read whole.
#pragma once

#include "lib/base/Vector.h"

class ByteQueue {
 public:
  UINTN size() const { return mBytes.size() - mHead; }
  bool empty() const { return size() == 0; }
  ConstByteSpan Bytes() const { return ConstByteSpan(mBytes).subspan(mHead); }

  // Makes room for Count more, so that appending them cannot fail.
  [[nodiscard]] EFI_STATUS Reserve(UINTN Count) {
    Compact();
    return mBytes.Reserve(mBytes.size() + Count);
  }
  [[nodiscard]] EFI_STATUS Append(ConstByteSpan More) {
    Compact();
    return mBytes.AppendAll(More);
  }
  void Drop(UINTN Count) {
    mHead += std::min(Count, size());
    if (mHead == mBytes.size()) {
      mBytes.Clear();
      mHead = 0;
    }
  }

 private:
  void Compact() {
    if (mHead != 0 && mHead >= size()) {
      mBytes.Erase(0, mHead);
      mHead = 0;
    }
  }

  Buffer mBytes;
  UINTN mHead = 0;
};
