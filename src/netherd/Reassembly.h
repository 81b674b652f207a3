// Putting the fragments of datagrams together again (RFC 791), within a bound on the memory that they hold.
#pragma once

#include "netherd/Datagram.h"

class ReassemblyTable {
 public:
  // The whole datagram if this fragment completes it, with the header and receive information of its first fragment.
  // Otherwise an error, whether the fragment was kept or dropped.
  Result<PacketRef> Reassemble(PacketRef Fragment);

  // Once a second.
  void Age();
  void FlushReassemblyTable();

 private:
  static constexpr UINTN kBuckets = 31;
  static constexpr UINT32 kLifeSeconds = 120;

  struct FragmentAssembly : Pinned {
    FragmentAssembly(const Ip4Header& Ip, UINT64 Serial);

    bool Matches(const Ip4Header& Ip) const;
    bool Insert(PacketRef Fragment);
    void Remove(PacketBuffer& Fragment);

    LIST_ENTRY Link{};
    const UINT32 Dst;
    const UINT32 Src;
    const UINT16 Id;
    const UINT8 Protocol;
    const UINT64 Serial;
    UINT32 TotalLen = 0;  // Until the last fragment has been seen.
    UINT32 CurLen = 0;
    UINT32 Life = kLifeSeconds;
    UINTN Footprint = sizeof(FragmentAssembly);
    PacketList Fragments;  // By their start. None is empty, and none overlaps another.
  };

  // The newest first.
  using Bucket = List<FragmentAssembly>;

  Bucket& BucketOf(const Ip4Header& Ip);
  Owned<FragmentAssembly> Take(Bucket& Entries, FragmentAssembly& Entry);
  void DiscardOldest();

  Bucket mBuckets[kBuckets];
  UINTN mFootprint = 0;
  UINT64 mNextSerial = 0;
};
