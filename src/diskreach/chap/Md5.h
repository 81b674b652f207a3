// MD5 (RFC 1321), for CHAP's answers. It is no longer fit to protect anything else.
#pragma once

#include <array>

#include "lib/base/Memory.h"

inline constexpr UINTN kMd5DigestSize = 16;
using Md5Digest = std::array<UINT8, kMd5DigestSize>;

class Md5 {
 public:
  Md5() = default;
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;
  // What it has seen of a secret does not stay in memory.
  ~Md5() {
    WipeBytes(BytesOf(mState));
    WipeBytes(BytesOf(mBlock));
  }

  // Once the context holds an error, further updates are skipped.
  void Update(ConstByteSpan Bytes);
  Result<Md5Digest> Finish();

  static Result<Md5Digest> Of(ConstByteSpan Bytes) {
    Md5 Context;
    Context.Update(Bytes);
    return Context.Finish();
  }

 private:
  void Transform(const UINT8* Block);

  UINT32 mState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  UINT64 mLength = 0;  // In bytes.
  UINT8 mBlock[64]{};
  EFI_STATUS mStatus = EFI_SUCCESS;
};
