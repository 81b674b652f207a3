// Making, editing and reading network buffers.
#include "lib/net/PacketBuffer.h"

#include <algorithm>

#include "lib/base/Debug.h"

namespace {

std::span<BlockRange> RangesOf(const PacketBuffer& Packet) {
  ASSERT(Packet.Signature == PacketBuffer::kSignature);
  return Packet.BlockOp;
}

BlockRange RangeOver(ByteSpan Bytes) {
  UINT8* const End = Bytes.data() + Bytes.size();
  return {.BlockStart = Bytes.data(), .BlockTail = End, .Head = Bytes.data(), .Tail = End};
}

// A packet of empty ranges.
Result<PacketRef> AllocatePacketShell(Shared<PacketVector> Blocks, UINTN RangeCount) {
  auto* const Memory = static_cast<UINT8*>(PlatPoolAllocZero(sizeof(PacketBuffer) + RangeCount * sizeof(BlockRange)));
  if (Memory == nullptr)
    return Failure(EFI_OUT_OF_RESOURCES);
  const std::span Ranges(reinterpret_cast<BlockRange*>(Memory + sizeof(PacketBuffer)), RangeCount);
  return PacketRef(new (Memory) PacketBuffer(std::move(Blocks), Ranges));
}

// A packet with a vector of its own. Its first range lies in a new block, between HeadSpace and TailSpace.
Result<PacketRef> AllocateWithBlock(UINT32 HeadSpace, UINT32 TailSpace, UINTN RangeCount) {
  const UINTN Size = UINTN{HeadSpace} + TailSpace;
  auto* const Memory = static_cast<UINT8*>(Size <= MAX_UINT32 ? PlatPoolAlloc(sizeof(PacketVector) + Size) : nullptr);
  if (Memory == nullptr)
    return Failure(EFI_OUT_OF_RESOURCES);
  Shared<PacketVector> Blocks(new (Memory) PacketVector);
  PacketRef Packet = TRY(AllocatePacketShell(std::move(Blocks), RangeCount));
  BlockRange& First = Packet->BlockOp[0] = RangeOver({Memory + sizeof(PacketVector), Size});
  First.Tail = First.Head += HeadSpace;
  return Packet;
}

// Calls Visit with each run of the Len bytes from Offset, as far as the packet has them.
void ForEachRun(const PacketBuffer& Packet, UINT32 Offset, UINTN Len, auto Visit) {
  for (const BlockRange& Range : RangesOf(Packet)) {
    const UINT32 Skipped = std::min(Offset, Range.Size());
    const ByteSpan Run = Range.Bytes().subspan(Skipped, std::min<UINTN>(Len, Range.Size() - Skipped));
    Offset -= Skipped;
    Len -= Run.size();
    if (!Run.empty())
      Visit(Run);
  }
}

// The range that holds the first or the last byte; for an empty packet, the first range.
BlockRange* OutermostRange(const PacketBuffer& Packet, PacketEnd End) {
  BlockRange* Found = RangesOf(Packet).data();
  for (BlockRange& Range : Packet.BlockOp) {
    if (Range.Size() != 0 && (End == PacketEnd::Tail || Found->Size() == 0))
      Found = &Range;
  }
  return Found;
}

UINTN RoomIn(const BlockRange& Range, PacketEnd End) {
  return End == PacketEnd::Head ? Range.Head - Range.BlockStart : Range.BlockTail - Range.Tail;
}

void TrimBlockRange(BlockRange& Range, UINT32 Len, PacketEnd End) {
  if (End == PacketEnd::Head)
    Range.Head += Len;
  else
    Range.Tail -= Len;
}

}  // namespace

PacketBuffer::PacketBuffer(Shared<PacketVector> Blocks, std::span<BlockRange> Ranges)
    : Vector(std::move(Blocks)), BlockOp(Ranges) {}

PacketBuffer::~PacketBuffer() { ASSERT(Signature == kSignature); }

bool PacketBuffer::IsShared() const { return RefCnt > 1 || Vector->RefCnt > 1; }

PacketVector::~PacketVector() {
  ASSERT(Signature == kSignature);
  if (Free != nullptr)
    Free(FreeArg);
}

Result<PacketRef> AllocatePacket(UINT32 Len) { return AllocateWithBlock(0, Len, 1); }

Result<PacketRef> WrapFragments(std::span<const DataBlock> Fragments, UINT32 HeadSpace, UINT32 HeadLen,
                                PacketFreeRoutine ExtFree, void* Arg) {
  ASSERT(!Fragments.empty());
  UINT64 Total = 0;
  for (const DataBlock& Fragment : Fragments)
    Total += Fragment.FragmentLength;
  if (Total + HeadSpace > MAX_UINT32)
    return Failure(EFI_BAD_BUFFER_SIZE);

  const bool IsSplit = Fragments.size() > 1 && HeadLen > Fragments[0].FragmentLength;
  const UINT32 Gathered = IsSplit ? std::min<UINT64>(HeadLen, Total) : 0;
  PacketRef Packet = TRY(AllocateWithBlock(HeadSpace, Gathered, 1 + Fragments.size()));

  BlockRange& First = Packet->BlockOp[0];
  BlockRange* Next = HeadSpace != 0 || Gathered != 0 ? &First + 1 : &First;
  for (const DataBlock& Fragment : Fragments) {
    const ByteSpan Bytes(static_cast<UINT8*>(Fragment.FragmentBuffer), Fragment.FragmentLength);
    const UINTN Copied = std::min(Bytes.size(), RoomIn(First, PacketEnd::Tail));
    PlatMemCopy(First.Tail, Bytes.data(), Copied);
    First.Tail += Copied;
    if (Copied < Bytes.size())
      *Next++ = RangeOver(Bytes.subspan(Copied));
  }
  Packet->TotalSize = Total;
  Packet->Vector->Free = ExtFree;
  Packet->Vector->FreeArg = Arg;
  return Packet;
}

Result<PacketRef> MergePacketList(PacketList& Packets) {
  UINTN RangeCount = 0;
  UINT64 Total = 0;
  for (const PacketBuffer& Source : Packets) {
    RangeCount += Source.BlockOp.size();
    Total += Source.TotalSize;
  }
  if (Total > MAX_UINT32)
    return Failure(EFI_BAD_BUFFER_SIZE);

  PacketRef Merged = TRY(AllocateWithBlock(0, 0, std::max<UINTN>(RangeCount, 1)));
  BlockRange* Next = Merged->BlockOp.data();
  while (PacketBuffer* const Source = Packets.First()) {
    ForEachRun(*Source, 0, Source->TotalSize, [&](ByteSpan Run) { *Next++ = RangeOver(Run); });
    Merged->Vector->Sources.Append(Packets.Remove(*Source));
  }
  Merged->TotalSize = Total;
  return Merged;
}

Result<PacketRef> ClonePacket(const PacketBuffer& Packet) {
  PacketRef Clone = TRY(AllocatePacketShell(Packet.Vector, RangesOf(Packet).size()));
  std::copy(Packet.BlockOp.begin(), Packet.BlockOp.end(), Clone->BlockOp.begin());
  Clone->TotalSize = Packet.TotalSize;
  Clone->Ip = Packet.Ip;
  Clone->ProtocolScratch = Packet.ProtocolScratch;
  return Clone;
}

Result<PacketRef> DuplicatePacket(const PacketBuffer& Packet, UINT32 HeadSpace) {
  PacketRef Copy = TRY(AllocateWithBlock(HeadSpace, Packet.TotalSize, 1));
  CopyPacketBytes(Packet, 0, TRY(ReservePacketSpace(*Copy, Packet.TotalSize, PacketEnd::Tail)));
  Copy->ProtocolScratch = Packet.ProtocolScratch;
  return Copy;
}

Result<PacketRef> ExtractPacketFragment(const PacketBuffer& Packet, UINT32 Offset, UINT32 Len, UINT32 HeadSpace) {
  if (Len == 0 || UINT64{Offset} + Len > Packet.TotalSize)
    return Failure(EFI_BAD_BUFFER_SIZE);
  UINTN RangeCount = 1;
  ForEachRun(Packet, Offset, Len, [&](ByteSpan) { ++RangeCount; });

  PacketRef Fragment = TRY(AllocateWithBlock(HeadSpace, 0, RangeCount));
  BlockRange* Last = Fragment->BlockOp.data();
  ForEachRun(Packet, Offset, Len, [&](ByteSpan Run) { *++Last = RangeOver(Run); });
  Fragment->TotalSize = Len;
  Fragment->ProtocolScratch = Packet.ProtocolScratch;
  Fragment->Vector->Parent = Packet.Vector;
  return Fragment;
}

void ReleasePacketKeepingBlocks(PacketRef Packet) {
  if (!Packet->IsShared())
    Packet->Vector->Free = nullptr;
}

void ReserveHeadroom(PacketBuffer& Packet, UINT32 Len) {
  BlockRange& Range = RangesOf(Packet)[0];
  ASSERT(Packet.BlockOp.size() == 1 && Packet.TotalSize == 0 && Len <= RoomIn(Range, PacketEnd::Tail));
  Range.Tail = Range.Head += Len;
}

Result<ByteSpan> ReservePacketSpace(PacketBuffer& Packet, UINT32 Len, PacketEnd End) {
  const bool AtHead = End == PacketEnd::Head;
  BlockRange* Range = OutermostRange(Packet, End);
  if (RoomIn(*Range, End) < Len && Range != (AtHead ? &Packet.BlockOp.front() : &Packet.BlockOp.back()))
    Range += AtHead ? -1 : 1;
  if (RoomIn(*Range, End) < Len)
    return Failure(EFI_BAD_BUFFER_SIZE);

  Packet.TotalSize += Len;
  return ByteSpan(AtHead ? Range->Head -= Len : std::exchange(Range->Tail, Range->Tail + Len), Len);
}

UINT32 TrimPacket(PacketBuffer& Packet, UINT32 Len, PacketEnd End) {
  const std::span Ranges = RangesOf(Packet);
  const UINT32 Removed = std::min(Len, Packet.TotalSize);
  Packet.TotalSize -= Removed;
  for (UINT32 Step = 0, Left = Removed; Left != 0; ++Step) {
    BlockRange& Range = Ranges[End == PacketEnd::Head ? Step : Ranges.size() - 1 - Step];
    const UINT32 Cut = std::min(Left, Range.Size());
    TrimBlockRange(Range, Cut, End);
    Left -= Cut;
  }
  return Removed;
}

ByteSpan LocatePacketByte(const PacketBuffer& Packet, UINT32 Offset) {
  for (const BlockRange& Range : RangesOf(Packet)) {
    if (Offset < Range.Size())
      return Range.Bytes().subspan(Offset);
    Offset -= Range.Size();
  }
  return {};
}

UINT32 CopyPacketBytes(const PacketBuffer& Packet, UINT32 Offset, ByteSpan Dest) {
  UINT32 Copied = 0;
  ForEachRun(Packet, Offset, Dest.size(), [&](ByteSpan Run) {
    PlatMemCopy(&Dest[Copied], Run.data(), Run.size());
    Copied += Run.size();
  });
  return Copied;
}

Result<UINT32> ExportFragments(const PacketBuffer& Packet, std::span<DataBlock> Table) {
  UINT32 Count = 0;
  for (const BlockRange& Range : RangesOf(Packet)) {
    if (Range.Size() == 0)
      continue;
    if (Count == Table.size())
      return Failure(EFI_BUFFER_TOO_SMALL);
    Table[Count++] = {Range.Size(), Range.Head};
  }
  return Count;
}
