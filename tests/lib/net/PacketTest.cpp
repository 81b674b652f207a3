// Network buffers, their queue and their checksums, and the network map.
#include "lib/net/Checksum.h"
#include "lib/net/KeyValueMap.h"
#include "lib/net/PacketQueue.h"
#include "tests/support/MachineTest.h"

namespace {

using enum PacketEnd;

class Packets : public MachineTest {
 protected:
  // The alphabet, in fragments of these lengths.
  Result<PacketRef> Wrap(std::initializer_list<UINT32> Lengths, UINT32 HeadSpace = 0, UINT32 HeadLen = 0) {
    // The fragments follow one another in mLetters, so Lengths may add up to 26 at most. This
    // table ends with the function while the packet lives on, so the packet must not depend on it.
    std::vector<DataBlock> Fragments;
    char* Next = mLetters;
    for (const UINT32 Length : Lengths)
      Fragments.push_back({Length, std::exchange(Next, Next + Length)});
    // The callback is handed &mFreed and adds one, so mFreed tells how often wrapped memory went
    // back to its owner.
    return WrapFragments(Fragments, HeadSpace, HeadLen, [](void* Count) { ++*static_cast<int*>(Count); }, &mFreed);
  }

  // Its ranges, with a bar between them.
  static std::string Layout(const PacketRef& Packet) {
    // The table starts with one entry for each block and is then cut to the number of ranges the
    // export reports.
    std::vector<DataBlock> Table(Packet->BlockOp.size());
    Table.resize(*ExportFragments(*Packet, Table));
    std::string Joined;
    UINT32 Total = 0;
    for (const auto& [Length, Bytes] : Table) {
      Joined += (Joined.empty() ? "" : "|") + std::string(static_cast<char*>(Bytes), Length);
      Total += Length;
    }
    // Each call of Layout thereby also checks that TotalSize agrees with the ranges.
    EXPECT_EQ(Packet->TotalSize, Total);
    return Joined;
  }

  static bool Grow(const PacketRef& Packet, std::string_view Bytes, PacketEnd End) {
    const auto Room = ReservePacketSpace(*Packet, Bytes.size(), End);
    if (Room)
      std::ranges::copy(Bytes, Room->begin());
    return Room.has_value();
  }

  char mLetters[27] = "abcdefghijklmnopqrstuvwxyz";
  int mFreed = 0;
};

// A header that lies within the first fragment stays where it is. One that crosses a boundary is
// gathered into a block of its own: 5 bytes out of 3 + 5 give "abcde" and leave "fgh". A length of
// 99 is cut to the 10 bytes there are.
TEST_F(Packets, WrappingGathersOnlyASplitHeader) {
  EXPECT_EQ(Layout(*Wrap({3, 5, 2})), "abc|defgh|ij");
  EXPECT_EQ(Layout(*Wrap({3, 5, 2}, 4, 3)), "abc|defgh|ij");
  EXPECT_EQ(Layout(*Wrap({3, 5, 2}, 0, 5)), "abcde|fgh|ij");
  EXPECT_EQ(Layout(*Wrap({3, 5, 2}, 4, 8)), "abcdefgh|ij");
  EXPECT_EQ(Layout(*Wrap({3, 5, 2}, 4, 99)), "abcdefghij");
  // A single fragment cannot split the header, so nothing is copied and the first byte is still
  // the one in mLetters.
  EXPECT_EQ(LocatePacketByte(**Wrap({3}, 4, 99), 0).data(), BytesOf(mLetters).data());
  // The six packets above are temporaries, each released at the end of its statement.
  EXPECT_EQ(mFreed, 6);

  // The lengths add up to 2^32 + 1, which would wrap to 1 in 32 bits. The memory is not really
  // that long, so the refusal has to come before it is read.
  const DataBlock Huge[] = {{MAX_UINT32, mLetters}, {2, mLetters}};
  EXPECT_EQ(StatusOf(WrapFragments(Huge)), EFI_BAD_BUFFER_SIZE);
}

TEST_F(Packets, GrowIntoTheirRoomAndNoFurther) {
  const PacketRef Fresh = *AllocatePacket(8);
  // This divides the 8 bytes into 3 in front and 5 behind, so six bytes do not fit at the tail and
  // four do not fit at the head.
  ReserveHeadroom(*Fresh, 3);
  EXPECT_FALSE(Grow(Fresh, "123456", Tail));
  EXPECT_TRUE(Grow(Fresh, "45678", Tail));
  EXPECT_FALSE(Grow(Fresh, "0123", Head));
  EXPECT_TRUE(Grow(Fresh, "123", Head));
  EXPECT_EQ(Layout(Fresh), "12345678");

  const PacketRef Wrapped = *Wrap({2, 2}, 4);
  EXPECT_FALSE(Grow(Wrapped, "12345", Head));
  // Wrapped memory ends with its data, so the tail has no room until something is trimmed off.
  EXPECT_FALSE(Grow(Wrapped, "1", Tail));
  EXPECT_TRUE(Grow(Wrapped, "34", Head));
  EXPECT_TRUE(Grow(Wrapped, "12", Head));
  // This takes "cd" off, and the room it leaves takes "YZ", written over those two letters in
  // mLetters itself.
  TrimPacket(*Wrapped, 2, Tail);
  EXPECT_TRUE(Grow(Wrapped, "YZ", Tail));
  EXPECT_EQ(Layout(Wrapped), "1234|ab|YZ");
}

TEST_F(Packets, TrimmingCrossesRanges) {
  // Eight bytes off the tail take "ij", "defgh" and the "c" of the first range. Eleven are more
  // than the packet has, so it ends up empty and 10 is returned.
  const struct {
    UINT32 Length;
    PacketEnd End;
    const char* Left;
  } Cases[] = {{0, Head, "abc|defgh|ij"}, {3, Head, "defgh|ij"}, {4, Head, "efgh|ij"}, {2, Tail, "abc|defgh"},
               {8, Tail, "ab"},           {10, Head, ""},        {11, Tail, ""}};
  for (const auto& [Length, End, Left] : Cases) {
    const PacketRef Packet = *Wrap({3, 5, 2}, 4);
    EXPECT_EQ(TrimPacket(*Packet, Length, End), std::min(Length, 10U));
    EXPECT_EQ(Layout(Packet), Left);
  }
}

TEST_F(Packets, EverySpanCanBeCopiedCutOutAndSummed) {
  const PacketRef Packet = *Wrap({3, 1, 5, 2}, 4);
  const std::string Flat = "abcdefghijk";
  // Both loops run past the 11 bytes, so spans that start or end outside the packet are covered
  // too.
  for (UINT32 Offset = 0; Offset <= 12; ++Offset) {
    EXPECT_EQ(LocatePacketByte(*Packet, Offset).data(), Offset < 11 ? &BytesOf(mLetters)[Offset] : nullptr);
    for (UINT32 Length = 0; Length <= 12; ++Length) {
      const std::string Expected = Flat.substr(std::min(Offset, 11U), Length);
      std::string Copy(Length, '?');
      // A copy stops at the end of the packet: five bytes from offset 9 give just "jk".
      Copy.resize(CopyPacketBytes(*Packet, Offset, BytesOfElements(Copy)));
      EXPECT_EQ(Copy, Expected);

      const auto Fragment = ExtractPacketFragment(*Packet, Offset, Length, 2);
      // Unlike a copy, a fragment is never shortened. It is refused when it is empty or does not
      // lie wholly inside.
      ASSERT_EQ(Fragment.has_value(), Length != 0 && Offset + Length <= 11);
      if (!Fragment)
        continue;
      // Ranges may begin at an odd offset, as "d" does at 3, and their sums still have to combine
      // to that of the flat text.
      EXPECT_EQ(ChecksumPacket(**Fragment), ChecksumBlock(BytesOfElements(Expected)));
      // The fragment points into the original memory. The duplicate below is a single block, as
      // its layout has no bar.
      EXPECT_EQ(LocatePacketByte(**Fragment, 0).data(), &BytesOf(mLetters)[Offset]);
      EXPECT_TRUE(Grow(*Fragment, "HD", Head));
      EXPECT_EQ(Layout(*DuplicatePacket(**Fragment, 0)), "HD" + Expected);
    }
  }
  // In 32 bits this offset and length add up to 1, which would look like a span inside the packet.
  EXPECT_EQ(StatusOf(ExtractPacketFragment(*Packet, MAX_UINT32, 2, 0)), EFI_BAD_BUFFER_SIZE);
  DataBlock TooFew[3];
  EXPECT_EQ(StatusOf(ExportFragments(*Packet, TooFew)), EFI_BUFFER_TOO_SMALL);
}

TEST_F(Packets, TheOwnerGetsItsMemoryBackAfterTheLastView) {
  PacketRef Original = *Wrap({3, 5});
  // The scratch area is filled before the views are made, because each of them carries it over
  // from the packet it comes from.
  Original->Scratch<int>() = 42;
  EXPECT_FALSE(Original->IsShared());
  PacketRef Clone = *ClonePacket(*Original);
  PacketRef Fragment = *ExtractPacketFragment(*Original, 2, 3, 0);
  const PacketRef Duplicate = *DuplicatePacket(*Original, 0);
  EXPECT_TRUE(Original->IsShared());
  for (const PacketRef& View : {Clone, Fragment, Duplicate})
    EXPECT_EQ(View->Scratch<int>(), 42);
  // The views share memory but each has its own ranges, so trimming the clone leaves the original
  // whole.
  TrimPacket(*Clone, 6, Head);
  EXPECT_EQ(Layout(Original), "abc|defgh");
  Original = {};

  PacketList Pieces;
  Pieces.Append(std::move(Clone));
  Pieces.Append(std::move(Fragment));
  PacketRef Merged = *MergePacketList(Pieces);
  EXPECT_EQ(Layout(Merged), "gh|c|de");
  EXPECT_EQ(mFreed, 0);
  // This was the last view of the letters. Pieces and Duplicate still exist here, so the merge
  // left nothing in the list and the duplicate has memory of its own.
  Merged = {};
  EXPECT_EQ(mFreed, 1);

  // The packet goes without its callback, so the count stays at 1.
  ReleasePacketKeepingBlocks(*Wrap({3}, 4));
  EXPECT_EQ(mFreed, 1);
}

TEST_F(Packets, AFailureTakesNothingOver) {
  // Both calls allocate at least twice, and either failure has to leave the letters with their
  // owner and the piece in its list.
  for (const UINT64 Nth : {1, 2}) {
    FailAllocation(Nth);
    EXPECT_EQ(StatusOf(Wrap({3, 5}, 4)), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(mFreed, 0);
    PacketList Pieces;
    // This allocation succeeds because the failure asked for above was used up by Wrap.
    Pieces.Append(*AllocatePacket(1));
    FailAllocation(Nth);
    EXPECT_EQ(StatusOf(MergePacketList(Pieces)), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(Pieces.size(), 1);
  }
}

TEST_F(Packets, AQueueReadsAsOneRun) {
  PacketQueue Queue;
  // A freshly allocated packet has room but no data, so the byte count is 0 + 3 + 2. Each Wrap
  // starts at "a" again, which makes the queue read "abcab".
  for (PacketRef Packet : {*AllocatePacket(4), *Wrap({2, 1}), *Wrap({2})})
    AppendToPacketQueue(Queue, std::move(Packet));
  EXPECT_EQ(Queue.ByteCount, 5);
  for (const UINTN Room : {0, 4, 9}) {
    std::string Copy(Room, '?');
    Copy.resize(CopyQueueBytes(Queue, BytesOfElements(Copy)));
    EXPECT_EQ(Copy, std::string("abcab").substr(0, Room));
  }
  FlushPacketQueue(Queue);
  EXPECT_EQ(Queue.ByteCount, 0);
  // Only the two wrapped packets have a callback to count.
  EXPECT_EQ(mFreed, 2);
}

TEST(Checksum, KnownSums) {
  // The sum is taken over 16-bit words in memory order and is not complemented: 1, 2, 3 gives
  // 0x0201 + 0x0003 = 0x0204, the odd byte being padded with zero. The last case adds 150,000
  // words of 0xFFFF, more than 32 bits can hold, so the carries have to be kept.
  const struct {
    std::vector<UINT8> Bytes;
    UINT16 Sum;
  } Cases[] = {{{}, 0},
               {{1, 2, 3}, 0x0204},
               {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0xF2DD},  // RFC 1071, section 3.
               {std::vector<UINT8>(300'000, 0xFF), 0xFFFF}};
  for (const auto& [Bytes, Sum] : Cases)
    EXPECT_EQ(ChecksumBlock(Bytes), Sum);
}

using Map = MachineTest;

TEST_F(Map, KeepsOrderSurvivesRemovalInAWalkAndRecycles) {
  int Keys[2];
  KeyValueMap<int*, char> Entries;
  // Only 'b' goes under the second key. The other three share the first, and a lookup finds the
  // one put in earliest.
  for (const char Value : {'a', 'b', 'c', 'd'})
    ASSERT_SUCCESS(Entries.InsertMapEntry(&Keys[Value == 'b'], Value));
  EXPECT_EQ(Entries.FindMapEntry(&Keys[0])->Value, 'a');

  std::string Seen;
  // The walk has to know its next entry before the callback runs, as the current one is removed in
  // it. The error at 'c' ends the walk and leaves 'd'.
  const auto RemoveUpToC = [&](auto& Entry) {
    Seen += Entry.Value;
    Entries.RemoveMapEntry(Entry);
    return Seen.back() == 'c' ? EFI_ABORTED : EFI_SUCCESS;
  };
  EXPECT_EQ(Entries.ForEachMapEntry(RemoveUpToC), EFI_ABORTED);
  EXPECT_EQ(Seen, "abc");
  EXPECT_EQ(Entries.FindMapEntry(&Keys[1]), nullptr);

  // The next allocation would fail, so the three inserts have to manage with entries already made.
  FailAllocation(1);
  for (const EFI_STATUS Expected : {EFI_SUCCESS, EFI_SUCCESS, EFI_SUCCESS})
    EXPECT_EQ(Entries.InsertMapEntry(&Keys[1], 'e'), Expected);
  EXPECT_EQ(Entries.size(), 4);
  EXPECT_EQ(Entries.RemoveFirstMapEntry(), &Keys[0]);
}

// Spares come 64 at a time; short of memory, as many as could be made.
TEST_F(Map, MakesItsSparesSixtyFourAtATime) {
  int Key;
  // The number is the allocation that fails, and 0 means none. If the 40th fails, 39 entries have
  // been made, and the insert still succeeds with one of them.
  const struct {
    UINT64 FailingAllocation;
    UINTN Spares;
  } Cases[] = {{0, 64}, {2, 1}, {40, 39}};
  for (const auto& [FailingAllocation, Spares] : Cases) {
    KeyValueMap<int*> Entries;
    // Without even one entry the insert fails and the map stays empty.
    FailAllocation(1);
    EXPECT_EQ(Entries.InsertMapEntry(&Key), EFI_OUT_OF_RESOURCES);
    EXPECT_TRUE(Entries.empty());

    const UINT64 Before = AllocationCount();
    FailAllocation(FailingAllocation);
    ASSERT_SUCCESS(Entries.InsertMapEntry(&Key));
    if (FailingAllocation == 0)
      EXPECT_EQ(AllocationCount() - Before, 64);
    // From here the next 1000 allocations fail, so the inserts live on the spares alone. The loop
    // starts at 1 because one entry is already in.
    FailAllocation(1, 1000);
    for (UINTN Inserted = 1; Inserted < Spares; ++Inserted)
      ASSERT_SUCCESS(Entries.InsertMapEntry(&Key));
    EXPECT_EQ(Entries.InsertMapEntry(&Key), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(Entries.size(), Spares) << FailingAllocation;
    FailAllocation(0);
    Entries.ClearKeyValueMap();
  }
}

}  // namespace
