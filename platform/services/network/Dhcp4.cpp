// The DHCPv4 protocol's members, and the way from a discover to a lease.
#include "platform/services/network/Dhcp4.h"

#include "lib/base/Reader.h"
#include "lib/net/Address.h"
#include "lib/net/Random.h"

namespace {

constexpr UINT32 kDefaultWaitSeconds[] = {4, 8, 16, 32};
constexpr UINT64 kTicksPerSecond = Seconds(1) / LinkPort::kTick;
constexpr UINTN kNapMicroseconds = 1000;

// How long to wait after each try.
Result<Vector<UINT32>> CopyWaits(UINT32 Tries, const UINT32* Waits) {
  if (Tries != 0 && Waits == nullptr)
    return Failure(EFI_INVALID_PARAMETER);
  return Vector<UINT32>::CopyOf(Tries != 0 ? std::span(Waits, Tries) : std::span<const UINT32>(kDefaultWaitSeconds));
}

bool IsHostAddress(UINT32 Address) { return Address != 0 && ClassifyIpv4Address(Address) < Ipv4Class::D; }

// For a server that names none: 8, 16 or 24 bits for class A, B or C.
UINT32 ClassfulMask(UINT32 Address) { return IPV4_MASK_TABLE[8 * static_cast<UINTN>(ClassifyIpv4Address(Address))]; }

}  // namespace

DhcpChild::DhcpChild(DhcpService& Service)
    : ServiceChild({.GetModeData = Method<&DhcpChild::GetModeData>,
                    .Configure = Method<&DhcpChild::Configure>,
                    .Start = Method<&DhcpChild::Start>,
                    .RenewRebind = kUnsupported,
                    .Release = kUnsupported,
                    .Stop = Method<&DhcpChild::Stop>,
                    .Build = kUnsupported,
                    .TransmitReceive = kUnsupported,
                    .Parse = Method<&DhcpChild::Parse>}),
      mService(Service) {}

EFI_STATUS DhcpChild::TearDown() {
  if (mIsAwaited)
    return EFI_ACCESS_DENIED;
  mExchange.Completion = nullptr;  // Its owner has no child left to ask about the outcome.
  return Stop();
}

EFI_STATUS DhcpChild::GetModeData(EFI_DHCP4_MODE_DATA* Mode) {
  if (Mode == nullptr)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  *Mode = {.State = mState, .ConfigData = mSettings.Data, .ClientMacAddress = mService.Address().ToMac()};
  if (mState == Dhcp4Bound) {
    Mode->ClientAddress = ToIpv4Address(mExchange.Address);
    Mode->ServerAddress = ToIpv4Address(mExchange.Server);
    Mode->RouterAddress = ToIpv4Address(mLease.Number(DhcpTag::Router).value_or(0));
    Mode->SubnetMask = ToIpv4Address(mLease.Number(DhcpTag::SubnetMask).value_or(ClassfulMask(mExchange.Address)));
    Mode->LeaseTime = mLease.Number(DhcpTag::LeaseTime).value_or(MAX_UINT32);
    Mode->ReplyPacket = mLease.Packet();
  }
  return EFI_SUCCESS;
}

Result<DhcpChild::Settings> DhcpChild::CopySettings(const EFI_DHCP4_CONFIG_DATA& Config) {
  if (Config.OptionCount != 0 && Config.OptionList == nullptr)
    return Failure(EFI_INVALID_PARAMETER);
  Settings Copy{.Data = Config};
  Copy.DiscoverSeconds = TRY(CopyWaits(Config.DiscoverTryCount, Config.DiscoverTimeout));
  Copy.RequestSeconds = TRY(CopyWaits(Config.RequestTryCount, Config.RequestTimeout));
  TRY(Copy.Options.Reserve(DhcpMessage::kMaxUserOptions));  // So that they stay where OptionList points.
  for (const EFI_DHCP4_PACKET_OPTION* const Option : std::span(Config.OptionList, Config.OptionCount)) {
    if (Option == nullptr || DhcpTag{Option->OpCode} == DhcpTag::Pad || DhcpTag{Option->OpCode} == DhcpTag::End ||
        Copy.Options.size() + BytesOfOption(*Option).size() > DhcpMessage::kMaxUserOptions)
      return Failure(EFI_INVALID_PARAMETER);
    TRY(Copy.OptionList.Append(reinterpret_cast<const EFI_DHCP4_PACKET_OPTION*>(Copy.Options.end())));
    TRY(Copy.Options.AppendAll(BytesOfOption(*Option)));
  }
  Copy.Data.DiscoverTimeout = Copy.DiscoverSeconds.data();
  Copy.Data.RequestTimeout = Copy.RequestSeconds.data();
  Copy.Data.OptionList = Copy.OptionList.data();
  return Copy;
}

EFI_STATUS DhcpChild::Configure(const EFI_DHCP4_CONFIG_DATA* Config) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (IsExchanging())
    return EFI_ACCESS_DENIED;
  if (Config == nullptr)
    return Stop();
  mSettings = TRY(CopySettings(*Config));
  if (mState == Dhcp4Stopped)
    mState = Dhcp4Init;
  return EFI_SUCCESS;
}

EFI_STATUS DhcpChild::Start(EFI_EVENT Completion) {
  TRY(Begin(Completion));
  if (Completion != nullptr)
    return EFI_SUCCESS;
  const ScopedValue Awaited(mIsAwaited, true);
  for (mService.Poll(); IsExchanging(); mService.Poll())
    gBS->Stall(kNapMicroseconds);
  return mExchange.Outcome;
}

EFI_STATUS DhcpChild::Begin(EFI_EVENT Completion) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (mState != Dhcp4Init)
    return mState == Dhcp4Stopped ? EFI_NOT_STARTED : EFI_ALREADY_STARTED;
  if (!mService.HasMedia())
    return EFI_NO_MEDIA;
  TRY(mService.Listen(true));
  mExchange = {.Completion = Completion, .Transaction = NextRandom(SeedFromClock())};
  mState = Dhcp4Selecting;
  mService.RunClock(true);
  SendNext();
  return EFI_SUCCESS;
}

EFI_STATUS DhcpChild::Stop() {
  const RaisedTpl Lock(TPL_CALLBACK);
  mSettings = {};
  if (IsExchanging())
    Finish(EFI_ABORTED);
  mState = Dhcp4Stopped;
  mLease = {};
  return EFI_SUCCESS;
}

EFI_STATUS DhcpChild::Parse(const EFI_DHCP4_PACKET* Packet, UINT32* Count, const EFI_DHCP4_PACKET_OPTION** Options) {
  if (Packet == nullptr || Count == nullptr || (*Count != 0 && Options == nullptr))
    return EFI_INVALID_PARAMETER;
  UINT32 Found = 0;
  TRY(ForEachDhcpOption(*Packet, [&](const EFI_DHCP4_PACKET_OPTION& Option) {
    if (Found < *Count)
      Options[Found] = &Option;
    ++Found;
  }));
  return std::exchange(*Count, Found) < Found ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

// A request that goes unanswered or is refused leads back to the discovers that are left, so the exchange ends.
void DhcpChild::SendNext() {
  if (mState == Dhcp4Requesting && mExchange.Requests == mSettings.RequestSeconds.size())
    mState = Dhcp4Selecting;
  if (mState == Dhcp4Selecting && mExchange.Discovers == mSettings.DiscoverSeconds.size())
    return Finish(mExchange.WasOffered ? EFI_NO_MAPPING : EFI_TIMEOUT);

  const UINT32 Wait = mState == Dhcp4Selecting ? mSettings.DiscoverSeconds[mExchange.Discovers++]
                                               : mSettings.RequestSeconds[mExchange.Requests++];
  mExchange.Deadline = mExchange.Ticks + Wait * kTicksPerSecond;
  Send();  // One that cannot be sent is as good as lost.
}

EFI_STATUS DhcpChild::Send() {
  const bool IsRequest = mState == Dhcp4Requesting;
  const DhcpMessage Message =
      TRY(DhcpMessage::Compose({.Type = IsRequest ? DhcpType::Request : DhcpType::Discover,
                                .Transaction = mExchange.Transaction,
                                .Seconds = static_cast<UINT16>(mExchange.Ticks / kTicksPerSecond),
                                .Client = mService.Address(),
                                .Address = IsRequest ? mExchange.Address : ToHostOrder(mSettings.Data.ClientAddress),
                                .Server = IsRequest ? mExchange.Server : 0,
                                .Options = mSettings.Options}));
  TRY(Consult(IsRequest ? Dhcp4SendRequest : Dhcp4SendDiscover, Message));
  return mService.Send(kEthernetBroadcast, TRY(Message.ToDatagram()));
}

bool DhcpChild::Expects(const DhcpMessage& Reply) const {
  return IsExchanging() && Reply.Answers(mExchange.Transaction, mService.Address());
}

void DhcpChild::Receive(DhcpMessage Reply) {
  if (mState == Dhcp4Selecting)
    return ConsiderOffer(Reply);
  if (Reply.Number(DhcpTag::Server).value_or(mExchange.Server) != mExchange.Server)
    return;

  if (Reply.Type() == DhcpType::Nak && Consult(Dhcp4RcvdNak, Reply) != EFI_ABORTED) {
    mState = Dhcp4Selecting;
    SendNext();
  } else if (Reply.Type() == DhcpType::Ack && Reply.OfferedAddress() == mExchange.Address &&
             !EFI_ERROR(Consult(Dhcp4RcvdAck, Reply))) {
    mLease = std::move(Reply);
    Finish(EFI_SUCCESS);
  }
}

void DhcpChild::ConsiderOffer(const DhcpMessage& Offer) {
  const UINT32 Server = Offer.Number(DhcpTag::Server).value_or(0);
  if (Offer.Type() != DhcpType::Offer || Server == 0 || !IsHostAddress(Offer.OfferedAddress()))
    return;
  mExchange.WasOffered = true;
  if (EFI_ERROR(Consult(Dhcp4RcvdOffer, Offer)) || EFI_ERROR(Consult(Dhcp4SelectOffer, Offer)))
    return;
  mState = Dhcp4Requesting;
  mExchange.Address = Offer.OfferedAddress();
  mExchange.Server = Server;
  mExchange.Requests = 0;
  SendNext();
}

// EFI_ABORTED when the exchange is over, be it by the callback's answer or by its calling Stop.
EFI_STATUS DhcpChild::Consult(EFI_DHCP4_EVENT Event, const DhcpMessage& Message) {
  const EFI_DHCP4_CONFIG_DATA& Config = mSettings.Data;
  if (Config.Dhcp4Callback == nullptr)
    return EFI_SUCCESS;
  const EFI_STATUS Answer =
      Config.Dhcp4Callback(this, Config.CallbackContext, mState, Event, Message.Packet(), nullptr);
  if (Answer == EFI_ABORTED && IsExchanging())
    Finish(EFI_ABORTED);
  if (!IsExchanging())
    return EFI_ABORTED;
  // Only what was received can be passed over.
  return Event == Dhcp4SendDiscover || Event == Dhcp4SendRequest ? EFI_SUCCESS : Answer;
}

void DhcpChild::Finish(EFI_STATUS Outcome) {
  mState = EFI_ERROR(Outcome) ? Dhcp4Init : Dhcp4Bound;
  mExchange.Outcome = Outcome;
  mService.UpdatePort();
  if (mExchange.Completion != nullptr)
    gBS->SignalEvent(mExchange.Completion);
  Consult(EFI_ERROR(Outcome) ? Dhcp4Fail : Dhcp4BoundCompleted, mLease);
}

void DhcpChild::Tick() {
  if (IsExchanging() && ++mExchange.Ticks >= mExchange.Deadline)
    SendNext();
}

void DhcpService::UpdatePort() {
  const bool IsNeeded = Children.Find([](const DhcpChild& Child) { return Child.IsExchanging(); }) != nullptr;
  RunClock(IsNeeded);
  Listen(IsNeeded);
}

EFI_STATUS DhcpService::OnFrame(ConstByteSpan Payload) {
  DhcpMessage Reply = TRY(DhcpMessage::FromDatagram(Payload));
  if (DhcpChild* const Asker = Children.Find([&](const DhcpChild& Child) { return Child.Expects(Reply); }))
    Asker->Receive(std::move(Reply));
  return EFI_SUCCESS;
}

void DhcpService::OnTick() {
  for (DhcpChild& Child : Children)
    Child.Tick();
}
