// Driving a simple network protocol: its life, its filters, and frames in both directions.
#include "platform/services/network/Adapter.h"

#include "lib/net/DeferredCall.h"

namespace {

constexpr UINT64 kPollInterval = Milliseconds(1);

// U-Boot counts the header and more in MaxPacketSize, so a value up to this stands for Ethernet's own payload; only
// an adapter that carries jumbo frames reports more.
constexpr UINT32 kMostCountedEthernet = 1536;
constexpr UINT32 kMostJumboPayload = 9216;

// Then the rest of the machine gets its turn, however busy the network is.
constexpr UINTN kFramesPerPoll = 64;

// An adapter gets half a second to take a frame, and as long again to give the buffer back.
constexpr UINTN kTransmitNapMicroseconds = 50;
constexpr UINTN kTransmitNaps = 10'000;

// Repeats an attempt for as long as the adapter is not ready.
EFI_STATUS Persist(auto Attempt) {
  for (UINTN Naps = 0; Naps < kTransmitNaps; ++Naps) {
    if (const EFI_STATUS Status = Attempt(); Status != EFI_NOT_READY)
      return Status;
    gBS->Stall(kTransmitNapMicroseconds);
  }
  return EFI_TIMEOUT;
}

}  // namespace

Adapter::Adapter(EFI_HANDLE Controller, EFI_HANDLE Driver) : Controller(Controller), Driver(Driver) {
  ManagedChild::OpenFrames();
}

Adapter::~Adapter() {
  if (mInterrupt != nullptr)
    mInterrupt->Arrival = nullptr;
  mPoller = {};
  if (mSnp) {
    mSnp->Shutdown(mSnp.Get());
    mSnp->Stop(mSnp.Get());
  }
  ManagedChild::CloseFrames();
}

EFI_STATUS Adapter::Open() {
  mSnp = TRY(
      OpenedProtocol<EFI_SIMPLE_NETWORK_PROTOCOL>::Open(Controller, Driver, Controller, EFI_OPEN_PROTOCOL_BY_DRIVER));
  if (mSnp->Mode->State == EfiSimpleNetworkStopped)
    TRY(mSnp->Start(mSnp.Get()));
  if (mSnp->Mode->State == EfiSimpleNetworkStarted)
    TRY(mSnp->Initialize(mSnp.Get(), 0, 0));
  TRY(StartReceiving());
  TRY(AddInterface(0));
  TRY(mVlans.Open());
  return AddMissingInterfaces();
}

EFI_STATUS Adapter::Close() {
  while (const ManagedInterface* const Last = mInterfaces.Last())
    TRY(RemoveInterface(Last->VlanId));
  return mVlans.Close();
}

EFI_STATUS Adapter::StartReceiving() {
  const UINT32 Offered = mSnp->Mode->MaxPacketSize;
  mMaxPayload =
      Offered > kMostCountedEthernet ? std::min(Offered, kMostJumboPayload) : std::min(Offered, kEthernetMaxPayload);
  const UINTN FrameSize = sizeof(EthernetHeader) + sizeof(VlanTag) + mMaxPayload;
  TRY(mIncoming.Resize(FrameSize));
  TRY(mOutgoing.Resize(FrameSize));
  mPoller = TRY(Event::Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyMember<&Adapter::Poll>, this));
  mInterrupt = HandleProtocol<ReceiveInterruptProtocol>(Controller).value_or(nullptr);
  if (mInterrupt == nullptr)
    return mPoller.SetTimer(TimerPeriodic, kPollInterval);
  mInterrupt->Arrival = mPoller.Get();
  return EFI_SUCCESS;
}

ManagedInterface* Adapter::FindInterface(UINT16 VlanId) const {
  return mInterfaces.Find([VlanId](const ManagedInterface& Candidate) { return Candidate.VlanId == VlanId; });
}

bool Adapter::LacksInterfaces() const {
  return std::any_of(mVlans.Entries().begin(), mVlans.Entries().end(),
                     [this](const VlanEntry& Vlan) { return FindInterface(Vlan.Id()) == nullptr; });
}

EFI_STATUS Adapter::AddMissingInterfaces() {
  for (const VlanEntry& Vlan : mVlans.Entries())
    TRY(AddInterface(Vlan.Id()));
  return EFI_SUCCESS;
}

EFI_STATUS Adapter::AddInterface(UINT16 VlanId) {
  if (FindInterface(VlanId) != nullptr)
    return EFI_SUCCESS;
  const RaisedTpl Lock(TPL_CALLBACK);
  Owned<ManagedInterface> New = TRY(Make<ManagedInterface>(*this, VlanId));
  TRY(New->Open());
  mInterfaces.Append(std::move(New));
  return EFI_SUCCESS;
}

EFI_STATUS Adapter::RemoveInterface(UINT16 VlanId) {
  if (ManagedInterface* const Doomed = FindInterface(VlanId)) {
    TRY(Doomed->Close());
    const RaisedTpl Lock(TPL_CALLBACK);
    mInterfaces.Remove(*Doomed);
  }
  return EFI_SUCCESS;
}

EFI_STATUS Adapter::RemoveInterfaces(std::span<const EFI_HANDLE> Handles) {
  for (const EFI_HANDLE Handle : Handles) {
    if (const auto Doomed = ManagedInterface::On(Handle))
      TRY(RemoveInterface((*Doomed)->VlanId));
  }
  return EFI_SUCCESS;
}

// An adapter brings MediaPresent up to date when it is asked for its status.
bool Adapter::HasMedia() {
  UINT32 Interrupts = 0;
  mSnp->GetStatus(mSnp.Get(), &Interrupts, nullptr);
  return !mSnp->Mode->MediaPresentSupported || mSnp->Mode->MediaPresent;
}

// U-Boot counts the header in MaxPacketSize, so the mode is put right before the layers above rely on it.
void Adapter::ReadMode(EFI_SIMPLE_NETWORK_MODE& Mode) {
  const bool MediaPresent = HasMedia();
  Mode = *mSnp->Mode;
  Mode.MediaPresent = MediaPresent;
  Mode.MaxPacketSize = MaxPayload();
  Mode.BroadcastAddress = kEthernetBroadcast.ToMac();
}

// Each child filters for itself, so the adapter only has to let enough through.
EFI_STATUS Adapter::UpdateFilters() {
  const UINT32 Offered = mSnp->Mode->ReceiveFilterMask;
  if (Offered == 0)
    return EFI_SUCCESS;
  UINT32 Wanted = 0;
  for (const ManagedInterface& Interface : mInterfaces) {
    for (const ManagedChild& Child : Interface.Children)
      Wanted |= Child.WantedFilters();
  }
  if ((Wanted & ~Offered) != 0)
    Wanted = (Wanted | EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS) & Offered;
  return mSnp->ReceiveFilters(mSnp.Get(), Wanted, Offered & ~Wanted, TRUE, 0, nullptr);
}

EFI_STATUS Adapter::Transmit(UINT16 VlanId, const EFI_MANAGED_NETWORK_TRANSMIT_DATA& Data) {
  if (!HasMedia())
    return EFI_NO_MEDIA;
  UINTN Size = 0;
  const auto Put = [&](const void* Bytes, UINTN Length) {
    PlatMemCopy(&mOutgoing[Size], Bytes, Length);
    Size += Length;
  };

  const VlanEntry* const Vlan = mVlans.Find(VlanId);
  const EthernetHeader Header{EthernetAddress::From(*Data.DestinationAddress),
                              Data.SourceAddress != nullptr ? EthernetAddress::From(*Data.SourceAddress) : Address(),
                              Vlan != nullptr ? kEtherTypeVlan : Data.ProtocolType};
  Put(&Header, sizeof(Header));
  if (Vlan != nullptr) {
    const VlanTag Tag{Vlan->Control, Data.ProtocolType};
    Put(&Tag, sizeof(Tag));
  }
  for (const auto& Fragment : std::span(+Data.FragmentTable, Data.FragmentCount))
    Put(Fragment.FragmentBuffer, Fragment.FragmentLength);
  return SendFrame(Size);
}

// The buffer is taken back at once: U-Boot remembers only the last one, and forgets it at any GetStatus.
EFI_STATUS Adapter::SendFrame(UINTN Size) {
  TRY(Persist([&] { return mSnp->Transmit(mSnp.Get(), 0, Size, mOutgoing.data(), nullptr, nullptr, nullptr); }));
  return Persist([&]() -> EFI_STATUS {
    void* Recycled = nullptr;
    TRY(mSnp->GetStatus(mSnp.Get(), nullptr, &Recycled));
    return Recycled == mOutgoing.data() ? EFI_SUCCESS : EFI_NOT_READY;
  });
}

EFI_STATUS Adapter::Poll() {
  for (UINTN Count = 0; Count < kFramesPerPoll; ++Count) {
    const Result<ConstByteSpan> Frame = ReceiveFrame();
    if (Frame)
      Deliver(*Frame);
    // The receiver works on the frame and asks for the next one, so nothing piles up here.
    DispatchDeferredCalls();
    if (!Frame)
      return Count != 0 ? EFI_SUCCESS : Frame.error();
  }
  // The frames that are left have had their interrupt.
  return mInterrupt != nullptr ? mPoller.SetTimer(TimerRelative, kPollInterval) : EFI_SUCCESS;
}

Result<ConstByteSpan> Adapter::ReceiveFrame() {
  UINTN Size = mIncoming.size();
  const EFI_STATUS Status = mSnp->Receive(mSnp.Get(), nullptr, &Size, mIncoming.data(), nullptr, nullptr, nullptr);
  // The frame stays in the way of all others until there is room for it.
  if (Status == EFI_BUFFER_TOO_SMALL && Size > mIncoming.size()) {
    TRY(mIncoming.Resize(Size));
    return ConstByteSpan();
  }
  TRY(Status);
  return Slice(ConstByteSpan(mIncoming), 0, Size);
}

EFI_STATUS Adapter::Deliver(ConstByteSpan Frame) {
  Reader Fields(Frame);
  EthernetHeader Header = TRY(Fields.Read<EthernetHeader>());
  UINT16 VlanId = 0;
  if (Header.Type == kEtherTypeVlan) {
    const VlanTag Tag = TRY(Fields.Read<VlanTag>());
    VlanId = Tag.Control & VlanTag::kIdMask;
    Header.Type = Tag.Type;
  }
  const ManagedInterface* const Interface = FindInterface(VlanId);
  if (Interface == nullptr || Fields.AtEnd())
    return EFI_NOT_FOUND;
  for (ManagedChild& Child : Interface->Children)
    Child.Offer(Header, Fields.Rest());
  return EFI_SUCCESS;
}
