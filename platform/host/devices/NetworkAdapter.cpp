// The simple network protocol of the host machine's adapters.
#include "platform/host/devices/NetworkAdapter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "lib/base/Protocol.h"

namespace {

constexpr size_t kAddressSize = 6;
// The type follows the destination and source addresses, at byte 12, and its two bytes complete
// the 14 of kHeaderSize.
constexpr size_t kTypeOffset = 2 * kAddressSize;
constexpr UINT16 kVlanType = 0x8100;
constexpr UINT8 kEthernet = 1;
constexpr UINT32 kEveryFilter = 0x1F;

// What a busy network may make the adapter discard before the machine gets its turn again.
constexpr int kDiscardsAtOnce = 256;

// The caller must have made sure that six bytes follow Offset. The rest of the address stays zero,
// as it is in the addresses of mMode that it is compared with.
EFI_MAC_ADDRESS AddressAt(const Frame& Bytes, size_t Offset) {
  EFI_MAC_ADDRESS Address{};
  std::memcpy(Address.Addr, &Bytes[Offset], kAddressSize);
  return Address;
}

// The type travels with its high byte first: 0x81 0x00 is 0x8100.
UINT16 TypeOf(const Frame& Bytes) { return static_cast<UINT16>(Bytes[kTypeOffset] << 8 | Bytes[kTypeOffset + 1]); }

}  // namespace

NetworkAdapter::NetworkAdapter(unsigned Index, UINT32 MaxPayload)
    : EFI_SIMPLE_NETWORK_PROTOCOL{.Revision = EFI_SIMPLE_NETWORK_PROTOCOL_REVISION,
                                  .Start = Method<&NetworkAdapter::Start>,
                                  .Stop = Method<&NetworkAdapter::Stop>,
                                  .Initialize = Method<&NetworkAdapter::Initialize>,
                                  .Reset = kUnsupported,
                                  .Shutdown = Method<&NetworkAdapter::Shutdown>,
                                  .ReceiveFilters = Method<&NetworkAdapter::ReceiveFilters>,
                                  .StationAddress = kUnsupported,
                                  .Statistics = kUnsupported,
                                  .MCastIpToMac = kUnsupported,
                                  .NvData = kUnsupported,
                                  .GetStatus = Method<&NetworkAdapter::GetStatus>,
                                  .Transmit = Method<&NetworkAdapter::Transmit>,
                                  .Receive = Method<&NetworkAdapter::Receive>,
                                  .Mode = &mMode} {
  // The index is added to the last two bytes as one number, so it carries: index 0 gives 34:56,
  // and index 170 gives 35:00.
  const unsigned Serial = 0x3456 + Index;
  const EFI_MAC_ADDRESS Address{0x52, 0x54, 0x00, 0x12, static_cast<UINT8>(Serial >> 8), static_cast<UINT8>(Serial)};
  mMode = {.HwAddressSize = kAddressSize,
           .MediaHeaderSize = kHeaderSize,
           .MaxPacketSize = std::clamp(MaxPayload, kEthernetPayload, kMostPayload),
           .ReceiveFilterMask = kEveryFilter,
           .MaxMCastFilterCount = MAX_MCAST_FILTER_CNT,
           .CurrentAddress = Address,
           .BroadcastAddress = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
           .PermanentAddress = Address,
           .IfType = kEthernet,
           .MediaPresentSupported = TRUE,
           .MediaPresent = TRUE};
  // Each adapter starts from the same PCI device and function, so it is the address in this node
  // that tells their paths apart.
  mPath = mPath / MAC_ADDR_DEVICE_PATH{.MacAddress = Address, .IfType = kEthernet};
}

EFI_STATUS NetworkAdapter::Attach(EFI_SYSTEM_TABLE& System) {
  mBoot = System.BootServices;
  // The firmware calls this when somebody checks or waits for the event, and it may fetch a frame
  // to find the answer. The frame then stays in mNext for Receive.
  const auto SignalIfReady = [](EFI_EVENT Event, void* Context) {
    auto& Adapter = *static_cast<NetworkAdapter*>(Context);
    if (Adapter.HasFrame())
      Adapter.mBoot->SignalEvent(Event);
  };
  TRY(mBoot->CreateEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, SignalIfReady, this, &WaitForPacket));
  // Whichever protocol is installed first creates the handle. The interrupt goes before the
  // network protocol, so whoever is notified of the latter already finds the former on the handle.
  if (mHasInterrupt)
    TRY(mBoot->InstallProtocolInterface(&mHandle, &mInterrupt.Guid, EFI_NATIVE_INTERFACE, &mInterrupt));
  // The explicit template argument converts this to the protocol base, whose address is not that
  // of the whole object, since Device comes before it. The firmware keeps pointers to this object
  // and to the bytes of mPath, so neither may move afterwards.
  return mPath.Install<EFI_SIMPLE_NETWORK_PROTOCOL>(*mBoot, mHandle, this);
}

// While one frame waits to be read, the carrier keeps the rest.
void NetworkAdapter::AddDescriptors(std::vector<pollfd>& Descriptors) {
  if (!mHasNext)
    AddCarrierDescriptors(Descriptors);
}

void NetworkAdapter::Poll() {
  // HasFrame comes first, so frames are fetched and filtered even when nobody has set an arrival
  // event. The event is signalled at every poll for as long as a frame waits, not once for each
  // frame.
  if (HasFrame() && mInterrupt.Arrival)
    mBoot->SignalEvent(mInterrupt.Arrival);
}

EFI_STATUS NetworkAdapter::Start() {
  if (mMode.State != EfiSimpleNetworkStopped)
    return EFI_ALREADY_STARTED;
  mMode.State = EfiSimpleNetworkStarted;
  return EFI_SUCCESS;
}

EFI_STATUS NetworkAdapter::Stop() {
  if (mMode.State == EfiSimpleNetworkStopped)
    return EFI_NOT_STARTED;
  // The result doesn't matter: an adapter that is started but not initialized makes Shutdown fail,
  // and then there is nothing to clear.
  Shutdown();
  mMode.State = EfiSimpleNetworkStopped;
  return EFI_SUCCESS;
}

// The extra buffer sizes are ignored. Initializing again is allowed and keeps the filters, the
// waiting frame and the sent buffers.
EFI_STATUS NetworkAdapter::Initialize(UINTN, UINTN) {
  if (mMode.State == EfiSimpleNetworkStopped)
    return EFI_NOT_STARTED;
  mMode.State = EfiSimpleNetworkInitialized;
  return EFI_SUCCESS;
}

// Goes back to the started state. Sent buffers that GetStatus has not yet returned are forgotten,
// and so is a frame that nobody has read.
EFI_STATUS NetworkAdapter::Shutdown() {
  TRY(CheckInitialized());
  mMode.State = EfiSimpleNetworkStarted;
  mMode.ReceiveFilterSetting = mMode.MCastFilterCount = 0;
  mHasNext = false;
  mSentBuffers.clear();
  return EFI_SUCCESS;
}

EFI_STATUS NetworkAdapter::ReceiveFilters(UINT32 Enable, UINT32 Disable, BOOLEAN ResetList, UINTN Count,
                                          const EFI_MAC_ADDRESS* List) {
  TRY(CheckInitialized());
  // Count and List are checked only when the list is not being reset, as a reset ignores both.
  if (((Enable | Disable) & ~mMode.ReceiveFilterMask) != 0 ||
      (!ResetList && (Count > MAX_MCAST_FILTER_CNT || (Count != 0 && !List))))
    return EFI_INVALID_PARAMETER;
  // A filter that is in both Enable and Disable ends up off.
  mMode.ReceiveFilterSetting = (mMode.ReceiveFilterSetting | Enable) & ~Disable;
  // A Count of 0 without a reset leaves the multicast list as it was. With a reset, zero addresses
  // are copied, so List may be null.
  if (ResetList || Count != 0) {
    mMode.MCastFilterCount = ResetList ? 0 : Count;
    std::copy_n(List, mMode.MCastFilterCount, mMode.MCastFilter);
  }
  return EFI_SUCCESS;
}

EFI_STATUS NetworkAdapter::GetStatus(UINT32* InterruptStatus, void** TxBuf) {
  TRY(CheckInitialized());
  // The status is derived from what is waiting, so reading it clears nothing, and it fetches no
  // frame. It is computed before a buffer is taken off below, so one call can report a
  // transmission and return its buffer.
  if (InterruptStatus)
    *InterruptStatus = (mHasNext ? EFI_SIMPLE_NETWORK_RECEIVE_INTERRUPT : 0) |
                       (mSentBuffers.empty() ? 0 : EFI_SIMPLE_NETWORK_TRANSMIT_INTERRUPT);
  // Each call hands back one buffer, the latest first, and null when none is left.
  if (TxBuf) {
    *TxBuf = mSentBuffers.empty() ? nullptr : mSentBuffers.back();
    if (*TxBuf)
      mSentBuffers.pop_back();
  }
  return EFI_SUCCESS;
}

EFI_STATUS NetworkAdapter::Transmit(UINTN HeaderSize, UINTN BufferSize, void* Buffer, const EFI_MAC_ADDRESS* Source,
                                    const EFI_MAC_ADDRESS* Destination, const UINT16* Protocol) {
  TRY(CheckInitialized());
  if (BufferSize < kHeaderSize)
    return EFI_BUFFER_TOO_SMALL;
  // A HeaderSize of 0 means that the caller has already written the header into the buffer. Any
  // other value must be 14, and then the destination and the type are needed to fill it in.
  if (!Buffer || BufferSize > MaxFrameSize() ||
      (HeaderSize != 0 && (HeaderSize != kHeaderSize || !Destination || !Protocol)))
    return EFI_INVALID_PARAMETER;

  const std::span Bytes(static_cast<UINT8*>(Buffer), BufferSize);
  if (HeaderSize != 0) {
    std::memcpy(&Bytes[0], Destination, kAddressSize);
    std::memcpy(&Bytes[kAddressSize], Source ? Source : &mMode.CurrentAddress, kAddressSize);
    Bytes[kTypeOffset] = *Protocol >> 8;
    Bytes[kTypeOffset + 1] = *Protocol & 0xFF;
  }
  // The buffer is queued even without media, so that the caller gets it back through GetStatus in
  // either case.
  mSentBuffers.push_back(Buffer);
  if (mMode.MediaPresent)
    Put(Bytes);
  return EFI_SUCCESS;
}

EFI_STATUS NetworkAdapter::Receive(UINTN* HeaderSize, UINTN* BufferSize, void* Buffer, EFI_MAC_ADDRESS* Source,
                                   EFI_MAC_ADDRESS* Destination, UINT16* Protocol) {
  TRY(CheckInitialized());
  if (!BufferSize || !Buffer)
    return EFI_INVALID_PARAMETER;
  if (!HasFrame())
    return EFI_NOT_READY;

  const Frame& Bytes = mNext;
  // The frame's size is stored whether or not it fits. With a 60-byte frame and room for 20, the
  // caller gets 60 and an error, and the frame stays in mNext for another try.
  if (std::exchange(*BufferSize, Bytes.size()) < Bytes.size())
    return EFI_BUFFER_TOO_SMALL;
  std::memcpy(Buffer, Bytes.data(), Bytes.size());
  if (HeaderSize)
    *HeaderSize = kHeaderSize;
  if (Destination)
    *Destination = AddressAt(Bytes, 0);
  if (Source)
    *Source = AddressAt(Bytes, kAddressSize);
  if (Protocol)
    *Protocol = TypeOf(Bytes);
  // Only the flag is cleared, so the next Fetch can reuse the storage of mNext.
  mHasNext = false;
  return EFI_SUCCESS;
}

// A stopped adapter and one that is started but not initialized give different errors.
EFI_STATUS NetworkAdapter::CheckInitialized() const {
  if (mMode.State == EfiSimpleNetworkInitialized)
    return EFI_SUCCESS;
  return mMode.State == EfiSimpleNetworkStopped ? EFI_NOT_STARTED : EFI_DEVICE_ERROR;
}

// As a card: the MTU behind the header, and the four bytes of a VLAN tag (IEEE 802.1Q) only for a frame that has one.
bool NetworkAdapter::FitsLink(const Frame& Candidate) const {
  // This has to come first, because TypeOf reads bytes 12 and 13. With an MTU of 1500, a plain
  // frame may have 1514 bytes and a tagged one 1518.
  if (Candidate.size() < kHeaderSize)
    return false;
  const size_t Tag = TypeOf(Candidate) == kVlanType ? kVlanTagSize : 0;
  return Candidate.size() <= kHeaderSize + Tag + mMode.MaxPacketSize;
}

bool NetworkAdapter::PassesFilters(const Frame& Candidate) const {
  // FitsLink also guarantees that the destination address read below is there.
  if (mMode.State != EfiSimpleNetworkInitialized || !FitsLink(Candidate))
    return false;
  // An adapter without filters passes everything.
  const UINT32 Filters = mMode.ReceiveFilterSetting;
  if (mMode.ReceiveFilterMask == 0 || (Filters & EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS))
    return true;

  const EFI_MAC_ADDRESS Destination = AddressAt(Candidate, 0);
  // Broadcast is decided before the test of the group bit, which is set in 0xFF too and would make
  // it a multicast.
  if (Destination == mMode.BroadcastAddress)
    return Filters & EFI_SIMPLE_NETWORK_RECEIVE_BROADCAST;
  // The lowest bit of the first byte is clear in the address of a single station.
  if ((Destination.Addr[0] & 1) == 0)
    return (Filters & EFI_SIMPLE_NETWORK_RECEIVE_UNICAST) && Destination == mMode.CurrentAddress;
  return (Filters & EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS_MULTICAST) ||
         ((Filters & EFI_SIMPLE_NETWORK_RECEIVE_MULTICAST) &&
          std::count(mMode.MCastFilter, mMode.MCastFilter + mMode.MCastFilterCount, Destination) != 0);
}

bool NetworkAdapter::HasFrame() {
  // mHasNext is tested before Fetch, so a waiting frame is never overwritten. After 256 discarded
  // frames the answer is false although the carrier may hold more; the next call goes on from
  // there.
  for (int Discards = 0; !mHasNext && Discards < kDiscardsAtOnce && Fetch(mNext); ++Discards)
    mHasNext = PassesFilters(mNext);
  return mHasNext;
}
