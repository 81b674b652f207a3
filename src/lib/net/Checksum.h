// The Internet checksum (RFC 1071). A sum is in the byte order of the data, so it is stored without conversion.
#pragma once

#include "lib/net/PacketBuffer.h"

// A sender stores the complement of the sum taken with the field at zero; the receiver's sum then comes to this.
inline constexpr UINT16 kChecksumValid = 0xFFFF;

constexpr UINT16 OnesComplementAdd(UINT16 First, UINT16 Second) {
  const UINT32 Sum = UINT32{First} + Second;
  return Sum + (Sum >> 16);
}

UINT16 ChecksumBlock(ConstByteSpan Bytes);
UINT16 ChecksumPacket(const PacketBuffer& Packet);
