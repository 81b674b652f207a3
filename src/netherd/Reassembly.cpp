// The reassembly table. Where fragments overlap, the bytes that came first stay, unless the newcomer covers them all.
#include "netherd/Reassembly.h"

#include "lib/base/Debug.h"

namespace {

// Enough for the largest datagram in the smallest fragments, or for some ninety of them in full frames.
constexpr UINTN kMaxFootprint = 8 * 1024 * 1024;

// The records that we and the managed network keep for a frame, with what the pool adds to each.
constexpr UINT32 kFrameOverhead = 640;

// A fragment keeps its whole frame alive, however little of that is payload.
UINT32 FootprintOf(const PacketBuffer& Fragment) {
  UINT32 Size = kFrameOverhead;
  for (const BlockRange& Range : Fragment.BlockOp)
    Size += Range.BlockTail - Range.BlockStart;
  return Size;
}

void ClipFragment(PacketBuffer& Fragment, UINT32 Start, UINT32 End) {
  FragmentSpan& Span = SpanOf(Fragment);
  ASSERT(Span.Start <= Start && Start < End && End <= Span.End);
  TrimPacket(Fragment, Start - Span.Start, PacketEnd::Head);
  TrimPacket(Fragment, Span.End - End, PacketEnd::Tail);
  Span.Start = Start;
  Span.End = End;
}

}  // namespace

ReassemblyTable::FragmentAssembly::FragmentAssembly(const Ip4Header& Ip, UINT64 Serial)
    : Dst(Ip.Destination), Src(Ip.Source), Id(Ip.Identification), Protocol(Ip.Protocol), Serial(Serial) {}

bool ReassemblyTable::FragmentAssembly::Matches(const Ip4Header& Ip) const {
  return Id == Ip.Identification && Src == Ip.Source && Dst == Ip.Destination && Protocol == Ip.Protocol;
}

// False when others have all of its bytes already.
bool ReassemblyTable::FragmentAssembly::Insert(PacketRef Fragment) {
  UINT32 Start = SpanOf(*Fragment).Start;
  UINT32 End = SpanOf(*Fragment).End;
  if (Start == End)
    return true;

  PacketBuffer* Next = Fragments.Find([Start](PacketBuffer& Other) { return SpanOf(Other).Start > Start; });
  if (PacketBuffer* const Previous = Next != nullptr ? Fragments.Before(*Next) : Fragments.Last())
    Start = std::max(Start, SpanOf(*Previous).End);
  while (Next != nullptr && SpanOf(*Next).End <= End)
    Remove(*std::exchange(Next, Fragments.After(*Next)));
  if (Next != nullptr)
    End = std::min(End, SpanOf(*Next).Start);
  if (Start >= End)
    return false;

  ClipFragment(*Fragment, Start, End);
  CurLen += Fragment->TotalSize;
  Footprint += SpanOf(*Fragment).Footprint = FootprintOf(*Fragment);
  Fragments.InsertBefore(Next, std::move(Fragment));
  return true;
}

void ReassemblyTable::FragmentAssembly::Remove(PacketBuffer& Fragment) {
  CurLen -= Fragment.TotalSize;
  Footprint -= SpanOf(Fragment).Footprint;
  Fragments.Remove(Fragment);
}

Result<PacketRef> ReassemblyTable::Reassemble(PacketRef Fragment) {
  while (mFootprint > kMaxFootprint)
    DiscardOldest();

  const Ip4Header Ip = *Fragment->Ip;
  const UINT32 End = SpanOf(*Fragment).End;
  Bucket& Entries = BucketOf(Ip);
  FragmentAssembly* Entry = Entries.Find([&](const FragmentAssembly& Each) { return Each.Matches(Ip); });
  if (Entry != nullptr)
    mFootprint -= Entry->Footprint;
  else
    Entry = &Entries.Prepend(TRY(Make<FragmentAssembly>(Ip, mNextSerial++)));

  if (Entry->Insert(std::move(Fragment)) && (Ip.Fragment & Ip4Header::kMoreFragments) == 0 && Entry->TotalLen == 0)
    Entry->TotalLen = End;
  mFootprint += Entry->Footprint;
  if (Entry->TotalLen == 0 || Entry->CurLen < Entry->TotalLen)
    return Failure(EFI_NOT_READY);

  // So many bytes leave no gap, unless some lie beyond the end. The first fragment's header, options and all, is the
  // whole datagram's, and counts towards its largest size.
  const Owned<FragmentAssembly> Complete = Take(Entries, *Entry);
  PacketBuffer& First = *Complete->Fragments.First();
  if (SpanOf(*Complete->Fragments.Last()).End != Complete->TotalLen ||
      First.Ip->Length() + Complete->TotalLen > kMaxDatagramSize)
    return Failure(EFI_INVALID_PARAMETER);
  PacketRef Datagram = TRY(MergePacketList(Complete->Fragments));
  Datagram->Ip = First.Ip;
  SpanOf(*Datagram) = SpanOf(First);
  return Datagram;
}

void ReassemblyTable::Age() {
  for (Bucket& Entries : mBuckets) {
    for (FragmentAssembly& Entry : Entries) {
      if (CountDown(Entry.Life))
        Take(Entries, Entry);
    }
  }
}

void ReassemblyTable::FlushReassemblyTable() {
  for (Bucket& Entries : mBuckets)
    Entries.Clear();
  mFootprint = 0;
}

ReassemblyTable::Bucket& ReassemblyTable::BucketOf(const Ip4Header& Ip) {
  const UINT32 Hash = Ip.Destination + Ip.Source + (UINT32{Ip.Identification} << 16) + Ip.Protocol;
  return mBuckets[Hash % kBuckets];
}

Owned<ReassemblyTable::FragmentAssembly> ReassemblyTable::Take(Bucket& Entries, FragmentAssembly& Entry) {
  mFootprint -= Entry.Footprint;
  return Entries.Remove(Entry);
}

void ReassemblyTable::DiscardOldest() {
  const auto OldestIn = [](const Bucket& Entries) { return Entries.empty() ? MAX_UINT64 : Entries.Last()->Serial; };
  Bucket& Entries = *std::min_element(mBuckets, mBuckets + kBuckets, [&](const Bucket& First, const Bucket& Second) {
    return OldestIn(First) < OldestIn(Second);
  });
  Take(Entries, *Entries.Last());
}
