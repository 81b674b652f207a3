// Ones-complement sums over flat and scattered bytes.
#include "lib/net/Checksum.h"

// Summing 32 bits at a time gives the same result once it is folded, in half the steps.
UINT16 ChecksumBlock(ConstByteSpan Bytes) {
  const UINTN Whole = Bytes.size() - Bytes.size() % sizeof(UINT32);
  const UINT8* const Data = Bytes.data();
  UINT64 Sum = 0;
  for (UINTN Offset = 0; Offset < Whole; Offset += sizeof(UINT32)) {
    UINT32 Word;
    __builtin_memcpy(&Word, Data + Offset, sizeof(Word));
    Sum += Word;
  }
  UINT32 Rest = 0;
  PlatMemCopy(&Rest, Data + Whole, Bytes.size() - Whole);
  Sum += Rest;
  while (Sum > MAX_UINT16)
    Sum = (Sum & MAX_UINT16) + (Sum >> 16);
  return Sum;
}

UINT16 ChecksumPacket(const PacketBuffer& Packet) {
  UINT16 Sum = 0;
  UINT32 Offset = 0;
  for (const BlockRange& Range : Packet.BlockOp) {
    const UINT16 Part = ChecksumBlock(Range.Bytes());
    Sum = OnesComplementAdd(Sum, Offset % 2 == 0 ? Part : std::byteswap(Part));
    Offset += Range.Size();
  }
  return Sum;
}
