// The MD5 message digest of RFC 1321: four rounds of sixteen steps over each 64-byte block.
#include "diskreach/chap/Md5.h"

#include <bit>

namespace {

// The shifts of each round's steps, and the sines of RFC 1321 3.4.
constexpr UINT32 kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr UINT32 kSines[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

// A message longer than this would overflow the length of 64 bits counted in bits.
constexpr UINT64 kMostBytes = MAX_UINT64 / 8;

}  // namespace

void Md5::Transform(const UINT8* Block) {
  UINT32 Words[16];
  for (UINTN Index = 0; Index < 16; ++Index)
    Words[Index] = UINT32{Block[4 * Index]} | UINT32{Block[4 * Index + 1]} << 8 | UINT32{Block[4 * Index + 2]} << 16 |
                   UINT32{Block[4 * Index + 3]} << 24;
  UINT32 A = mState[0], B = mState[1], C = mState[2], D = mState[3];
  for (UINTN Step = 0; Step < 64; ++Step) {
    const UINTN Round = Step / 16;
    UINT32 Mixed;
    UINTN Word;
    switch (Round) {
      case 0:
        Mixed = (B & C) | (~B & D);  // F
        Word = Step;
        break;
      case 1:
        Mixed = (B & D) | (C & ~D);  // G
        Word = (5 * Step + 1) % 16;
        break;
      case 2:
        Mixed = B ^ C ^ D;  // H
        Word = (3 * Step + 5) % 16;
        break;
      default:
        Mixed = C ^ (B | ~D);  // I
        Word = 7 * Step % 16;
        break;
    }
    const UINT32 Rotated = std::rotl(A + Mixed + kSines[Step] + Words[Word], kShifts[Round][Step % 4]);
    A = D;
    D = C;
    C = B;
    B += Rotated;
  }
  mState[0] += A;
  mState[1] += B;
  mState[2] += C;
  mState[3] += D;
  WipeBytes(BytesOf(Words));
}

void Md5::Update(ConstByteSpan Bytes) {
  if (EFI_ERROR(mStatus))
    return;
  if (Bytes.size() > kMostBytes - mLength) {
    mStatus = EFI_BAD_BUFFER_SIZE;
    return;
  }
  UINTN Filled = mLength % sizeof(mBlock);
  mLength += Bytes.size();
  while (!Bytes.empty()) {
    const UINTN Part = std::min(Bytes.size(), sizeof(mBlock) - Filled);
    PlatMemCopy(mBlock + Filled, Bytes.data(), Part);
    Bytes = Bytes.subspan(Part);
    Filled += Part;
    if (Filled == sizeof(mBlock)) {
      Transform(mBlock);
      Filled = 0;
    }
  }
}

// The padding is 0x80, zeros up to 56 bytes modulo 64, and the length in bits, least significant byte first.
Result<Md5Digest> Md5::Finish() {
  TRY(mStatus);
  const UINT64 Bits = mLength * 8;
  constexpr UINT8 kFirstPad = 0x80;
  constexpr UINT8 kZeros[64] = {};
  const UINTN Filled = mLength % sizeof(mBlock);
  Update({&kFirstPad, 1});
  Update({kZeros, (Filled < 56 ? 55 - Filled : 119 - Filled)});
  UINT8 Length[8];
  for (UINTN Index = 0; Index < sizeof(Length); ++Index)
    Length[Index] = static_cast<UINT8>(Bits >> 8 * Index);
  Update(Length);
  TRY(mStatus);
  Md5Digest Digest;
  for (UINTN Index = 0; Index < kMd5DigestSize; ++Index)
    Digest[Index] = static_cast<UINT8>(mState[Index / 4] >> 8 * (Index % 4));
  return Digest;
}
