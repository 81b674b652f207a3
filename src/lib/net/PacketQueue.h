// A queue of packets that is read as one run of bytes.
#pragma once

#include "lib/net/PacketBuffer.h"

// A packet's size must not change while it is queued.
struct PacketQueue {
  static constexpr UINT32 kSignature = SIGNATURE_32("nbqu");

  const UINT32 Signature = kSignature;
  UINT32 ByteCount = 0;
  PacketList Packets;
};

void AppendToPacketQueue(PacketQueue& Queue, PacketRef Packet);

// Copies as much from the front as there is and fits, and tells how much. The queue stays as it is.
UINT32 CopyQueueBytes(const PacketQueue& Queue, ByteSpan Dest);

void FlushPacketQueue(PacketQueue& Queue);
