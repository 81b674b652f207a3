// Asking for, answering with and remembering hardware addresses.
#include "platform/services/network/Arp.h"

#include "lib/base/Machine.h"
#include "lib/base/Reader.h"
#include "lib/net/Address.h"

namespace {

constexpr UINT32 kDefaultEntrySeconds = 400;
constexpr UINT32 kDefaultRetries = 2;
constexpr UINT64 kDefaultRetryTime = Seconds(1);

// Strangers can make us learn and ask, so both have a limit.
constexpr UINTN kMaxNeighbours = 128;
constexpr UINTN kMaxQuestions = 128;

constexpr UINT16 kRequest = 1;
constexpr UINT16 kReply = 2;

struct ArpMessage {
  BigEndian<UINT16> HardwareType = kHardwareEthernet;
  BigEndian<UINT16> ProtocolType = kEtherTypeIp4;
  UINT8 HardwareLength = sizeof(EthernetAddress);
  UINT8 ProtocolLength = sizeof(EFI_IPv4_ADDRESS);
  BigEndian<UINT16> Operation;
  EthernetAddress SenderHardware;
  BigEndian<UINT32> Sender;
  EthernetAddress TargetHardware;
  BigEndian<UINT32> Target;
};
static_assert(sizeof(ArpMessage) == 28);

bool IsSound(const ArpMessage& Message) {
  constexpr ArpMessage kModel{};
  return PlatMemCompare(&Message, &kModel, offsetof(ArpMessage, Operation)) == 0 && !Message.SenderHardware.IsGroup() &&
         Message.SenderHardware != EthernetAddress{};
}

UINT32 AddressAt(const void* Bytes) { return ToHostOrder(*static_cast<const EFI_IPv4_ADDRESS*>(Bytes)); }

void Answer(EFI_EVENT Event, void* Destination, const EthernetAddress& Hardware) {
  PlatMemCopy(Destination, &Hardware, sizeof(Hardware));
  if (Event != nullptr)
    gBS->SignalEvent(Event);
}

}  // namespace

ArpChild::ArpChild(ArpService& Service)
    : ServiceChild({.Configure = Method<&ArpChild::Configure>,
                    .Add = kUnsupported,
                    .Find = kUnsupported,
                    .Delete = kUnsupported,
                    .Flush = kUnsupported,
                    .Request = Method<&ArpChild::Request>,
                    .Cancel = Method<&ArpChild::Cancel>}),
      mService(Service) {}

EFI_STATUS ArpChild::Configure(const EFI_ARP_CONFIG_DATA* Config) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (Config == nullptr) {
    Cancel(nullptr, nullptr);
    mStation.reset();
    return EFI_SUCCESS;
  }
  if (Config->StationAddress == nullptr || Config->SwAddressLength == 0)
    return EFI_INVALID_PARAMETER;
  if (Config->SwAddressType != kEtherTypeIp4 || Config->SwAddressLength != sizeof(EFI_IPv4_ADDRESS))
    return EFI_UNSUPPORTED;
  const UINT32 Station = AddressAt(Config->StationAddress);
  if (mStation && !Owns(Station))
    return EFI_ACCESS_DENIED;

  TRY(mService.Listen(true));
  mStation = Station;
  mEntrySeconds = Config->EntryTimeOut != 0 ? Config->EntryTimeOut / Seconds(1) + 1 : kDefaultEntrySeconds;
  mRetries = Config->RetryCount != 0 ? Config->RetryCount : kDefaultRetries;
  const UINT64 RetryTime = Config->RetryTimeOut != 0 ? Config->RetryTimeOut : kDefaultRetryTime;
  mRetryTicks = (RetryTime + LinkPort::kTick - 1) / LinkPort::kTick;
  return EFI_SUCCESS;
}

EFI_STATUS ArpChild::Request(const void* Target, EFI_EVENT Resolved, void* Hardware) {
  if (Hardware == nullptr)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mStation)
    return EFI_NOT_STARTED;

  const UINT32 Address = Target != nullptr ? AddressAt(Target) : kIp4Broadcast;
  if (const EthernetAddress* const Known =
          Address == kIp4Broadcast ? &kEthernetBroadcast : mService.LookUp(Address, mEntrySeconds)) {
    Answer(Resolved, Hardware, *Known);
    return EFI_SUCCESS;
  }
  Answer(nullptr, Hardware, {});
  TRY(Ask(Address));
  if (Resolved != nullptr)
    TRY(mWaiters.Append({Address, Resolved, Hardware}));
  return EFI_NOT_READY;
}

// However many wait for an address, it is asked for once.
EFI_STATUS ArpChild::Ask(UINT32 Address) {
  if (std::any_of(mQuestions.begin(), mQuestions.end(), [=](const Question& Open) { return Open.Address == Address; }))
    return EFI_SUCCESS;
  if (mQuestions.size() == kMaxQuestions)
    return EFI_OUT_OF_RESOURCES;
  TRY(mQuestions.Append({Address, mRetries, mRetryTicks}));
  mService.RunClock(true);
  mService.SendRequest(*mStation, Address);
  return EFI_SUCCESS;
}

EFI_STATUS ArpChild::Cancel(const void* Target, EFI_EVENT Resolved) {
  if ((Target == nullptr) != (Resolved == nullptr))
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mStation)
    return EFI_NOT_STARTED;

  const UINTN Before = mWaiters.size();
  mWaiters.EraseIf([&](const Waiter& Each) {
    const bool IsMeant = Target == nullptr || (Each.Address == AddressAt(Target) && Each.Event == Resolved);
    if (IsMeant)
      gBS->SignalEvent(Each.Event);
    return IsMeant;
  });
  if (Target == nullptr)
    mQuestions.Clear();
  return mWaiters.size() < Before ? EFI_SUCCESS : EFI_NOT_FOUND;
}

bool ArpChild::Resolve(UINT32 Address, const EthernetAddress& Hardware) {
  const UINTN Before = mQuestions.size();
  mQuestions.EraseIf([=](const Question& Open) { return Open.Address == Address; });
  mWaiters.EraseIf([&](const Waiter& Each) {
    if (Each.Address == Address)
      Answer(Each.Event, Each.Hardware, Hardware);
    return Each.Address == Address;
  });
  return mQuestions.size() < Before;
}

void ArpChild::Tick() {
  for (UINTN Index = mQuestions.size(); Index-- > 0;) {
    Question& Open = mQuestions[Index];
    if (--Open.TicksLeft != 0)
      continue;
    if (Open.RetriesLeft == 0) {
      Resolve(Open.Address, {});
    } else {
      Open = {Open.Address, Open.RetriesLeft - 1, mRetryTicks};
      mService.SendRequest(*mStation, Open.Address);
    }
  }
}

const EthernetAddress* ArpService::LookUp(UINT32 Address, UINT32 MaxAgeSeconds) const {
  for (const Neighbour& Known : mCache) {
    if (Known.Address == Address && PlatCounterRead() - Known.HeardAt < MaxAgeSeconds * PlatCounterFrequency())
      return &Known.Hardware;
  }
  return nullptr;
}

EFI_STATUS ArpService::SendRequest(UINT32 Sender, UINT32 Target) {
  const ArpMessage Request{.Operation = kRequest, .SenderHardware = Address(), .Sender = Sender, .Target = Target};
  return Send(kEthernetBroadcast, BytesOf(Request));
}

EFI_STATUS ArpService::OnFrame(ConstByteSpan Payload) {
  const ArpMessage Message = TRY(ReadAt<ArpMessage>(Payload));
  if (!IsSound(Message) || Message.SenderHardware == Address())
    return EFI_PROTOCOL_ERROR;

  bool IsForUs = false;
  bool WasAskedFor = false;
  for (ArpChild& Child : Children) {
    IsForUs |= Child.Owns(Message.Target);
    WasAskedFor |= Child.Resolve(Message.Sender, Message.SenderHardware);
  }
  // A host that probes for a free address has none yet (RFC 5227).
  if (Message.Sender != 0)
    Learn(Message.Sender, Message.SenderHardware, IsForUs || WasAskedFor);
  if (!IsForUs || Message.Operation != kRequest)
    return EFI_SUCCESS;

  const ArpMessage Reply{.Operation = kReply,
                         .SenderHardware = Address(),
                         .Sender = Message.Target,
                         .TargetHardware = Message.SenderHardware,
                         .Target = Message.Sender};
  return Send(Message.SenderHardware, BytesOf(Reply));
}

// What is merely overheard updates an entry but does not make one.
EFI_STATUS ArpService::Learn(UINT32 Address, const EthernetAddress& Hardware, bool IsWanted) {
  const UINTN Before = mCache.size();
  mCache.EraseIf([=](const Neighbour& Known) { return Known.Address == Address; });
  if (!IsWanted && mCache.size() == Before)
    return EFI_SUCCESS;
  if (mCache.size() == kMaxNeighbours)
    mCache.Erase(0);
  return mCache.Append({Address, Hardware, PlatCounterRead()});
}

void ArpService::OnTick() {
  bool IsBusy = false;
  for (ArpChild& Child : Children) {
    Child.Tick();
    IsBusy |= Child.IsResolving();
  }
  RunClock(IsBusy);
}
