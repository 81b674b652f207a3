// Filling, reading and emptying a packet queue.
#include "lib/net/PacketQueue.h"

#include "lib/base/Debug.h"

void AppendToPacketQueue(PacketQueue& Queue, PacketRef Packet) {
  ASSERT(Queue.Signature == PacketQueue::kSignature && Packet->Signature == PacketBuffer::kSignature);
  Queue.ByteCount += Queue.Packets.Append(std::move(Packet)).TotalSize;
}

UINT32 CopyQueueBytes(const PacketQueue& Queue, ByteSpan Dest) {
  UINT32 Copied = 0;
  for (const PacketBuffer& Packet : Queue.Packets)
    Copied += CopyPacketBytes(Packet, 0, Dest.subspan(Copied));
  return Copied;
}

void FlushPacketQueue(PacketQueue& Queue) {
  Queue.Packets.Clear();
  Queue.ByteCount = 0;
}
