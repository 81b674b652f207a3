// The IPsec hook of both paths.
#include "netherd/IpSec.h"

#include "netherd/Output.h"
#include "netherd/Service.h"

namespace {

// What IPsec may add to a payload.
constexpr UINT32 kIpSecOverhead = 54;

EFI_IPSEC2_PROTOCOL* mIpSec;
Event mIpSecArrival;

void OnIpSecProtocolInstalled(EFI_EVENT, void*) {
  mIpSec = LocateProtocol<EFI_IPSEC2_PROTOCOL>().value_or(nullptr);
  if (mIpSec != nullptr)
    mIpSecArrival = {};
}

// The service's buffers may look into the packet that it was given, so that stays until they have gone back.
struct IpSecBuffers {
  EFI_EVENT Recycle;
  PacketRef Original;
};

void ReleaseIpSecBuffers(void* Arg) {
  const Owned<IpSecBuffers> Buffers(static_cast<IpSecBuffers*>(Arg));
  gBS->SignalEvent(Buffers->Recycle);
}

Result<PacketRef> WrapIpSecBuffers(std::span<const DataBlock> Fragments, EFI_EVENT Recycle, const PacketRef& Original) {
  Finally GiveBack([Recycle] { gBS->SignalEvent(Recycle); });
  if (Fragments.empty())
    return Failure(EFI_PROTOCOL_ERROR);
  Owned<IpSecBuffers> Buffers = TRY(Make<IpSecBuffers>(Recycle, Original));
  // The data may begin with a header, which must lie in one piece.
  PacketRef Wrapped =
      TRY(WrapFragments(Fragments, Ip4Header::kMaxLength, Ip4Header::kMaxLength, ReleaseIpSecBuffers, Buffers.Get()));
  static_cast<void>(Buffers.Release());
  GiveBack.Dismiss();
  Wrapped->ProtocolScratch = Original->ProtocolScratch;
  return Wrapped;
}

}  // namespace

EFI_STATUS WatchForIpSec() {
  Event Arrival = TRY(PlatProtocolNotifyEvent(EFI_IPSEC2_PROTOCOL::Guid, TPL_CALLBACK, OnIpSecProtocolInstalled));
  if (mIpSec == nullptr)
    mIpSecArrival = std::move(Arrival);
  return EFI_SUCCESS;
}

void StopWatchingForIpSec() { mIpSecArrival = {}; }

EFI_STATUS RunIpSecProcessing(Ip4ServiceContext& Service, Ip4Header& Head, PacketRef& Packet, ConstByteSpan& Options,
                              EFI_IPSEC_TRAFFIC_DIR Direction) {
  const bool IsEnabled = mIpSec != nullptr && !mIpSec->DisabledFlag;
  Service.MaxPacketSize = Service.OldMaxPacketSize - (IsEnabled ? kIpSecOverhead : 0);
  if (!IsEnabled)
    return EFI_SUCCESS;

  auto Given = TRY(Vector<DataBlock>::OfSize(Packet->BlockOp.size()));
  Given.Truncate(TRY(ExportFragments(*Packet, Given)));
  DataBlock* Table = Given.data();
  UINT32 Count = Given.size();
  void* OptionsBuffer = Options.empty() ? nullptr : const_cast<UINT8*>(Options.data());
  UINT32 OptionsLength = Options.size();
  EFI_EVENT Recycle = nullptr;
  TRY(mIpSec->ProcessExt(mIpSec, Service.Controller, Ip4Header::kVersion, &Head, &Head.Protocol, &OptionsBuffer,
                         &OptionsLength, &Table, &Count, Direction, &Recycle));

  const bool IsReplaced = Table != Given.data() || Count != Given.size();
  if (IsReplaced)
    Packet = TRY(WrapIpSecBuffers({Table, Count}, Recycle, Packet));
  if (OptionsLength > kMaxOptionsLength)
    return EFI_BAD_BUFFER_SIZE;
  Options = {static_cast<const UINT8*>(OptionsBuffer), OptionsLength};

  // Receivers look for the header in front of the payload.
  if (IsReplaced && Direction == EfiIPsecInBound && !PlatMemIsZero(BytesOf(Head))) {
    TRY(BuildIpv4Header(*Packet, Head, Options));
    TrimPacket(*Packet, Packet->Ip->Length(), PacketEnd::Head);
  }
  return EFI_SUCCESS;
}
