// A child's transmit tokens, from their checks to their completion.
#include "netherd/Options.h"
#include "netherd/Service.h"

// It belongs to the packet over the caller's buffers, so the token completes when the last frame has let go of them.
struct PendingTransmit {
  static void FinishTransmitToken(void* Arg) {
    const Owned<PendingTransmit> Done(static_cast<PendingTransmit*>(Arg));
    if (Done->Sent) {
      Done->Withdraw();
      Done->Token.Status = Done->Outcome;
      gBS->SignalEvent(Done->Token.Event);
    }
  }

  void Withdraw() {
    IpInstance.mTxTokens.RemoveMapEntry(*IpInstance.mTxTokens.FindMapEntry(&Token));
    Sent = false;
  }

  Ip4ChildContext& IpInstance;
  EFI_IP4_COMPLETION_TOKEN& Token;
  UINT32 Life;
  EFI_STATUS Outcome = EFI_SUCCESS;
  bool Sent = false;  // While the token is among the child's.
};

namespace {

std::span<const DataBlock> FragmentsOf(const EFI_IP4_TRANSMIT_DATA& Data) {
  return {+Data.FragmentTable, Data.FragmentCount};
}

ConstByteSpan OptionsOf(const EFI_IP4_TRANSMIT_DATA& Data) {
  return {static_cast<const UINT8*>(Data.OptionsBuffer), Data.OptionsLength};
}

EFI_STATUS CheckFragments(const EFI_IP4_TRANSMIT_DATA& Data) {
  if (Data.TotalDataLength == 0 || Data.FragmentCount == 0)
    return EFI_INVALID_PARAMETER;
  if (Data.TotalDataLength > kMaxDatagramSize)
    return EFI_BAD_BUFFER_SIZE;
  UINT64 Total = 0;
  for (const DataBlock& Fragment : FragmentsOf(Data)) {
    if (Fragment.FragmentBuffer == nullptr || Fragment.FragmentLength == 0)
      return EFI_INVALID_PARAMETER;
    Total += Fragment.FragmentLength;
  }
  return Total == Data.TotalDataLength ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

}  // namespace

EFI_STATUS Ip4ChildContext::Ip4Transmit(Token* Request) {
  const RaisedTpl Lock(TPL_CALLBACK);
  TRY(CheckMapped());
  if (Request == nullptr || Request->Event == nullptr || Request->Packet.TxData == nullptr)
    return EFI_INVALID_PARAMETER;
  TRY(CheckTransmitData(*Request->Packet.TxData));
  if (MatchQueuedToken(mTxTokens, *Request))
    return EFI_ACCESS_DENIED;
  return IsRaw() ? TransmitRaw(*Request) : TransmitFormatted(*Request);
}

EFI_STATUS Ip4ChildContext::CheckTransmitData(const EFI_IP4_TRANSMIT_DATA& Data) const {
  TRY(CheckFragments(Data));
  if (IsRaw())
    return EFI_SUCCESS;
  if (Data.OptionsLength > kMaxOptionsLength || (Data.OptionsLength != 0 && Data.OptionsBuffer == nullptr) ||
      !CheckIpOptions(OptionsOf(Data), OptionUse::Sent))
    return EFI_INVALID_PARAMETER;
  if (Data.OverrideData != nullptr)
    TRY(CheckOverride(*Data.OverrideData));
  const UINTN Size = sizeof(Ip4Header) + PaddedLength(Data.OptionsLength) + Data.TotalDataLength;
  return Size <= kMaxDatagramSize ? EFI_SUCCESS : EFI_BAD_BUFFER_SIZE;
}

EFI_STATUS Ip4ChildContext::CheckOverride(const EFI_IP4_OVERRIDE_DATA& Override) const {
  const UINT32 Source = ToHostOrder(Override.SourceAddress);
  const UINT32 Gateway = ToHostOrder(Override.GatewayAddress);
  if (IsClassDOrE(Source) || Interface->IsSubnetBroadcast(Source))
    return EFI_INVALID_PARAMETER;
  if (Gateway != 0 && (IsClassDOrE(Gateway) || !Interface->IsNeighbour(Gateway)))
    return EFI_INVALID_PARAMETER;
  return EFI_SUCCESS;
}

// The first fragment begins with the whole header, which must forbid fragmenting.
EFI_STATUS Ip4ChildContext::TransmitRaw(Token& Request) {
  const EFI_IP4_TRANSMIT_DATA& Data = *Request.Packet.TxData;
  auto Payload = TRY(Vector<DataBlock>::CopyOf(FragmentsOf(Data)));
  const ByteSpan First(static_cast<UINT8*>(Payload[0].FragmentBuffer), Payload[0].FragmentLength);
  const auto* const Head = ViewAt<Ip4Header>(First);
  if (Head == nullptr || Head->Length() < sizeof(*Head) || Head->Length() > First.size() ||
      (Head->Fragment & Ip4Header::kDontFragment) == 0)
    return EFI_INVALID_PARAMETER;
  const ConstByteSpan Options = First.first(Head->Length()).subspan(sizeof(*Head));
  if (!AreOptionsWhole(Options))
    return EFI_INVALID_PARAMETER;
  if (Data.TotalDataLength - Head->Length() > mService.MaxPacketSize)
    return EFI_BAD_BUFFER_SIZE;

  Payload[0] = {Payload[0].FragmentLength - Head->Length(), First.data() + Head->Length()};
  return Submit(Request, Payload, {.Head = *Head, .Options = Options});
}

EFI_STATUS Ip4ChildContext::TransmitFormatted(Token& Request) {
  const EFI_IP4_TRANSMIT_DATA& Data = *Request.Packet.TxData;
  const EFI_IP4_OVERRIDE_DATA Usual{.SourceAddress = ToIpv4Address(Interface->Ip),
                                    .Protocol = mConfigData.DefaultProtocol,
                                    .TypeOfService = mConfigData.TypeOfService,
                                    .TimeToLive = mConfigData.TimeToLive,
                                    .DoNotFragment = mConfigData.DoNotFragment};
  const EFI_IP4_OVERRIDE_DATA& Chosen = Data.OverrideData != nullptr ? *Data.OverrideData : Usual;
  if (Chosen.DoNotFragment && PaddedLength(Data.OptionsLength) + Data.TotalDataLength > mService.MaxPacketSize)
    return EFI_BAD_BUFFER_SIZE;

  const Ip4Header Head{.TypeOfService = Chosen.TypeOfService,
                       .Fragment = Chosen.DoNotFragment ? Ip4Header::kDontFragment : UINT16{0},
                       .TimeToLive = Chosen.TimeToLive,
                       .Protocol = Chosen.Protocol,
                       .Source = ToHostOrder(Chosen.SourceAddress),
                       .Destination = ToHostOrder(Data.DestinationAddress)};
  return Submit(Request, FragmentsOf(Data),
                {.Head = Head, .Options = OptionsOf(Data), .Gateway = ToHostOrder(Chosen.GatewayAddress)});
}

// A token that is refused is not signalled.
EFI_STATUS Ip4ChildContext::Submit(Token& Request, std::span<const DataBlock> Payload, OutboundDatagram Datagram) {
  Owned<PendingTransmit> New = TRY(Make<PendingTransmit>(*this, Request, LifeFor(mConfigData.TransmitTimeout)));
  const PacketRef Held =
      TRY(WrapFragments(Payload, Ip4Header::kMaxLength, 0, PendingTransmit::FinishTransmitToken, New.Get()));
  PendingTransmit& Pending = *New.Release();
  Request.Status = EFI_NOT_READY;
  TRY(mTxTokens.InsertMapEntry(&Request, &Pending));
  Pending.Sent = true;

  Datagram.Packet = Held;
  Datagram.Context = {.Datagram = &Pending, .Outcome = &Pending.Outcome};
  const EFI_STATUS Status = SendDatagram(mService, this, std::move(Datagram));
  if (EFI_ERROR(Status))
    Pending.Withdraw();
  return Status;
}

void Ip4ChildContext::AgePendingTransmits() {
  for (const auto& Entry : mTxTokens) {
    if (CountDown(Entry.Value->Life))
      Interface->AbortInterfaceFrames(EFI_ABORTED, Entry.Value);
  }
}
