// A child's receive tokens: which datagrams it takes, and lending them to its consumer.
#include "lib/base/SparePool.h"
#include "lib/net/DeferredCall.h"
#include "netherd/Service.h"

namespace {

// As a receive time-out.
constexpr UINT32 kNeverReceive = MAX_UINT32;

// Records that have come back are kept for the next datagrams, with their event; a stream has few out at once.
constexpr UINTN kMostSpareDeliveries = 8;

struct PendingDelivery : Pinned {
  explicit PendingDelivery(UINTN Ranges) : Ranges(Ranges) {}
  void OnReceivedPacketRecycled();

  LIST_ENTRY Link{};
  const UINTN Ranges;   // Room in the fragment table.
  bool IsLent = false;  // A consumer that signals twice finds the record put away already.
  PacketRef Packet;
  Event Recycle;
  EFI_IP4_RECEIVE_DATA RxData{};  // Last, since its fragment table goes on behind the record.
};

// A consumer may keep a datagram for longer than its child, so these belong to the image. They come back at
// TPL_NOTIFY, which is therefore the lock of the list.
constinit List<PendingDelivery> mDelivered;
constinit SparePool<PendingDelivery, kMostSpareDeliveries> mSpareDeliveries;

void PendingDelivery::OnReceivedPacketRecycled() {
  if (!std::exchange(IsLent, false))
    return;
  Owned<PendingDelivery> Done = mDelivered.Remove(*this);
  Done->Packet = {};
  mSpareDeliveries.GiveBack(std::move(Done));
}

Result<Owned<PendingDelivery>> TakeDelivery(UINTN Ranges) {
  if (Owned<PendingDelivery> Reused =
          mSpareDeliveries.Take([&](const PendingDelivery& Spare) { return Spare.Ranges >= Ranges; })) {
    Reused->RxData = {};
    Reused->RxData.RecycleSignal = Reused->Recycle.Get();
    return Reused;
  }
  void* const Memory = PlatPoolAlloc(sizeof(PendingDelivery) + Ranges * sizeof(DataBlock));
  if (Memory == nullptr)
    return Failure(EFI_OUT_OF_RESOURCES);
  Owned<PendingDelivery> Delivery(new (Memory) PendingDelivery(Ranges));
  Delivery->Recycle = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_NOTIFY,
                                        NotifyMember<&PendingDelivery::OnReceivedPacketRecycled>, Delivery.Get()));
  Delivery->RxData.RecycleSignal = Delivery->Recycle.Get();
  return Delivery;
}

// A private copy whose data begins with the header and its options.
Result<PacketRef> DuplicateWithHeader(const PacketBuffer& Datagram) {
  PacketRef Copy = TRY(DuplicatePacket(Datagram, Ip4Header::kMaxLength));
  const ByteSpan Header = TRY(ReservePacketSpace(*Copy, Datagram.Ip->Length(), PacketEnd::Head));
  PlatMemCopy(Header.data(), Datagram.Ip, Header.size());
  Copy->Ip = reinterpret_cast<Ip4Header*>(Header.data());
  return Copy;
}

// The consumer may write to what it gets, so that must be its own.
Result<PacketRef> PrivateViewOf(PacketBuffer& Datagram) {
  if (!Datagram.IsShared())
    return PacketRef::Retain(Datagram);
  PacketRef Copy = TRY(DuplicateWithHeader(Datagram));
  TrimPacket(*Copy, Copy->Ip->Length(), PacketEnd::Head);
  return Copy;
}

Result<Owned<PendingDelivery>> BuildReceiveData(PacketRef Packet, bool IsRaw) {
  const UINTN Ranges = Packet->BlockOp.size();
  Owned<PendingDelivery> Delivery = TRY(TakeDelivery(Ranges));
  EFI_IP4_RECEIVE_DATA& Data = Delivery->RxData;
  if (!IsRaw) {
    Data.Header = reinterpret_cast<EFI_IP4_HEADER*>(Packet->Ip);
    Data.HeaderLength = Packet->Ip->Length();
    Data.OptionsLength = OptionsOf(*Packet).size();
    Data.Options = Data.OptionsLength != 0 ? Packet->Ip + 1 : nullptr;
  }
  Data.DataLength = Packet->TotalSize;
  Data.FragmentCount = TRY(ExportFragments(*Packet, {+Data.FragmentTable, Ranges}));
  Delivery->Packet = std::move(Packet);
  return Delivery;
}

}  // namespace

void ReclaimDeliveries() {
  const RaisedTpl RecycleLock(TPL_NOTIFY);
  mDelivered.Clear();
  mSpareDeliveries.Clear();
}

void OpenDeliveries() { mSpareDeliveries.Open(); }
void CloseDeliveries() { mSpareDeliveries.Close(); }

EFI_STATUS Ip4ChildContext::Ip4Receive(Token* Request) {
  if (Request == nullptr || Request->Event == nullptr)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mIsConfigured)
    return EFI_NOT_STARTED;
  if (MatchQueuedToken(mRxTokens, *Request))
    return EFI_ACCESS_DENIED;
  TRY(mRxTokens.InsertMapEntry(Request));

  // A caller that hears of a failure takes its token to be free again, so it must be.
  const EFI_STATUS Status = DeliverPendingPackets();
  if (EFI_ERROR(Status))
    mRxTokens.RemoveMapEntry(*mRxTokens.FindMapEntry(Request));
  DispatchDeferredCalls();
  return Status;
}

// An ICMP error concerns the protocol whose datagram it quotes.
bool Ip4ChildContext::AcceptsProtocol(PacketBuffer& Datagram) const {
  UINT8 Protocol = Datagram.Ip->Protocol;
  if (SpanOf(Datagram).Status == EFI_ICMP_ERROR && mConfigData.DefaultProtocol != kIpProtocolIcmp) {
    const Result<IcmpErrorHeader> Error = ReadPacket<IcmpErrorHeader>(Datagram);
    if (!Error || !mConfigData.AcceptIcmpErrors)
      return false;
    Protocol = Error->Quoted.Protocol;
  }
  return mConfigData.AcceptAnyProtocol || Protocol == mConfigData.DefaultProtocol;
}

bool Ip4ChildContext::Accepts(PacketBuffer& Datagram) const {
  if (EFI_ERROR(CheckMapped()) || mConfigData.ReceiveTimeout == kNeverReceive)
    return false;
  if (mConfigData.AcceptPromiscuous)
    return true;
  if (!AcceptsProtocol(Datagram))
    return false;

  const UINT32 Destination = Datagram.Ip->Destination;
  const bool HasNoAddress = Interface->Ip == 0;
  CastType Cast = SpanOf(Datagram).Cast;
  if (Cast == CastType::Multicast)
    return (HasNoAddress && !mConfigData.UseDefaultAddress) || FindGroup(Destination) != nullptr;
  // The datagram may be for another of the service's addresses.
  if (Cast != CastType::LocalBroadcast)
    Cast = HasNoAddress ? CastType::LocalHost : Interface->ClassifyDestination(Destination);
  return IsBroadcast(Cast) ? mConfigData.AcceptBroadcast != 0 : Cast == CastType::LocalHost;
}

// A raw child finds the header in front of the data only when it has options.
EFI_STATUS Ip4ChildContext::Offer(PacketBuffer& Datagram) {
  if (!Accepts(Datagram))
    return EFI_NOT_FOUND;
  const bool KeepsHeader = IsRaw() && !OptionsOf(Datagram).empty();
  PacketRef View = TRY(KeepsHeader ? DuplicateWithHeader(Datagram) : ClonePacket(Datagram));
  SpanOf(*View).Life = LifeFor(mConfigData.ReceiveTimeout);
  mReceived.Append(std::move(View));
  return EFI_SUCCESS;
}

EFI_STATUS Ip4ChildContext::DeliverPendingPackets() {
  while (!mReceived.empty() && !mRxTokens.empty()) {
    Owned<PendingDelivery> Delivery = TRY(BuildReceiveData(TRY(PrivateViewOf(*mReceived.First())), IsRaw()));
    mReceived.Remove(*mReceived.First());

    Token& Request = *mRxTokens.RemoveFirstMapEntry();
    Request.Status = SpanOf(*Delivery->Packet).Status;
    Request.Packet.RxData = &Delivery->RxData;
    {
      const RaisedTpl RecycleLock(TPL_NOTIFY);
      Delivery->IsLent = true;
      mDelivered.Prepend(std::move(Delivery));
    }
    gBS->SignalEvent(Request.Event);
  }
  return EFI_SUCCESS;
}

void Ip4ChildContext::AgeReceivedPackets() {
  for (PacketBuffer& Packet : mReceived) {
    if (CountDown(SpanOf(Packet).Life))
      mReceived.Remove(Packet);
  }
}
