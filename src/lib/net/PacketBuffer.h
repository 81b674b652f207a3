// The network buffer: one packet, as a list of byte ranges over blocks that several packets may share. Cloning,
// cutting, wrapping and merging never copy the payload, and headers are put in front in place.
//
// There is no lock; users keep each other out by raising the priority level.
#pragma once

#include "lib/base/List.h"
#include "lib/base/Reader.h"
#include "lib/base/Shared.h"
#include "lib/net/Headers.h"
#include "uefi/protocol/NetworkFragment.h"

using DataBlock = EFI_NETWORK_FRAGMENT_DATA;

// The bytes in use, from Head to Tail, inside a block. What lies before and behind them is room to grow into.
struct BlockRange {
  UINT8* BlockStart;
  UINT8* BlockTail;
  UINT8* Head;
  UINT8* Tail;

  UINT32 Size() const { return Tail - Head; }
  ByteSpan Bytes() const { return {Head, Tail}; }
};

struct PacketVector;

struct PacketBuffer : Pinned {
  static constexpr UINT32 kSignature = SIGNATURE_32("nbuf");

  PacketBuffer(Shared<PacketVector> Blocks, std::span<BlockRange> Ranges);
  ~PacketBuffer();

  // Whether another owner or packet can see these bytes, so that changing them needs a duplicate.
  bool IsShared() const;

  // ProtocolScratch as the record that the holder keeps there.
  template <class T>
  T& Scratch() {
    static_assert(sizeof(T) <= sizeof(ProtocolScratch) && std::is_trivially_copyable_v<T>);
    return *reinterpret_cast<T*>(&ProtocolScratch);
  }

  const UINT32 Signature = kSignature;
  UINT32 TotalSize = 0;
  INTN RefCnt = 1;
  LIST_ENTRY Link{};
  Ip4Header* Ip = nullptr;
  // For the protocol layer that holds the packet. Clones, fragments and duplicates get a copy.
  struct {
    alignas(8) UINT8 Bytes[64];
  } ProtocolScratch{};
  Shared<PacketVector> Vector;
  // In the order of the data. Some may be empty.
  const std::span<BlockRange> BlockOp;
};

using PacketRef = Shared<PacketBuffer>;

// Holds one reference on each of its packets. A packet is on one list at a time.
using PacketList = List<PacketBuffer, PacketRef>;

// Tells the owner of wrapped memory that the last packet looking into it has gone.
using PacketFreeRoutine = void (*)(void* Arg);

// What keeps a packet's blocks alive. The one block that the library may have allocated follows it in memory.
struct PacketVector : Pinned {
  static constexpr UINT32 kSignature = SIGNATURE_32("nvec");

  ~PacketVector();

  const UINT32 Signature = kSignature;
  INTN RefCnt = 1;
  PacketFreeRoutine Free = nullptr;
  void* FreeArg = nullptr;
  Shared<PacketVector> Parent;  // Of a fragment.
  PacketList Sources;           // Of a merged packet.
};

enum class PacketEnd { Head, Tail };

// An empty packet whose Len bytes, not zeroed, are all tail room.
Result<PacketRef> AllocatePacket(UINT32 Len);

// A packet over the caller's memory, with HeadSpace bytes of room in front. When the first HeadLen bytes span
// several fragments they are gathered into one range. ExtFree may be nullptr, and is not called after a failure.
Result<PacketRef> WrapFragments(std::span<const DataBlock> Fragments, UINT32 HeadSpace = 0, UINT32 HeadLen = 0,
                                PacketFreeRoutine ExtFree = nullptr, void* Arg = nullptr);

// One packet with the data of all on the list. It takes them over, unless it fails.
Result<PacketRef> MergePacketList(PacketList& Packets);

// Another view of the same bytes, which can be trimmed on its own.
Result<PacketRef> ClonePacket(const PacketBuffer& Packet);

// A private copy in one range. Ip is not carried over.
Result<PacketRef> DuplicatePacket(const PacketBuffer& Packet, UINT32 HeadSpace);

// A view of Len bytes from Offset, with head room of its own. No bytes, or bytes beyond the end, are
// EFI_BAD_BUFFER_SIZE.
Result<PacketRef> ExtractPacketFragment(const PacketBuffer& Packet, UINT32 Offset, UINT32 Len, UINT32 HeadSpace);

// Gives up a reference. If it is the last, the free routine is not called: the blocks have another owner by now.
void ReleasePacketKeepingBlocks(PacketRef Packet);

// Turns tail room of a packet fresh from AllocatePacket into head room.
void ReserveHeadroom(PacketBuffer& Packet, UINT32 Len);

// Grows the data by Len bytes, for the caller to fill. Without that much room in one piece: EFI_BAD_BUFFER_SIZE.
Result<ByteSpan> ReservePacketSpace(PacketBuffer& Packet, UINT32 Len, PacketEnd End);

// Removes up to Len bytes, which become room, and tells how many.
UINT32 TrimPacket(PacketBuffer& Packet, UINT32 Len, PacketEnd End);

// The bytes from Offset to the end of their range; empty at or beyond the end of the packet.
ByteSpan LocatePacketByte(const PacketBuffer& Packet, UINT32 Offset);

// Copies as much from Offset on as there is and fits, and tells how much.
UINT32 CopyPacketBytes(const PacketBuffer& Packet, UINT32 Offset, ByteSpan Dest);

// A copy of the T at Offset, whichever ranges it lies in, or EFI_BAD_BUFFER_SIZE.
template <class T>
Result<T> ReadPacket(const PacketBuffer& Packet, UINT32 Offset = 0) {
  T Value;
  if (CopyPacketBytes(Packet, Offset, BytesOf(Value)) != sizeof(T))
    return Failure(EFI_BAD_BUFFER_SIZE);
  return Value;
}

// Fills a fragment table with the ranges that are not empty, and tells how many they are. BlockOp.size() entries
// are always enough; too few are EFI_BUFFER_TOO_SMALL.
Result<UINT32> ExportFragments(const PacketBuffer& Packet, std::span<DataBlock> Table);
