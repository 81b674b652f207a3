// The members of the managed network protocol, and the publishing of an interface.
#include "platform/services/network/ManagedNetwork.h"

#include "lib/net/Address.h"
#include "platform/services/network/Adapter.h"

namespace {

// For a child that is slow to ask for them. The oldest go first.
constexpr UINTN kMaxWaitingFrames = 256;

// Smaller values of the type field are lengths (IEEE 802.3).
constexpr UINT16 kFirstEtherType = 1501;

EFI_STATUS CheckTransmitData(const EFI_MANAGED_NETWORK_TRANSMIT_DATA& Data, UINT32 MaxPayload) {
  // Frames that bring their own header are of no use to the layers above.
  if (Data.DestinationAddress == nullptr)
    return EFI_UNSUPPORTED;
  UINT64 Total = 0;
  for (const auto& Fragment : std::span(+Data.FragmentTable, Data.FragmentCount)) {
    if (Fragment.FragmentLength == 0 || Fragment.FragmentBuffer == nullptr)
      return EFI_INVALID_PARAMETER;
    Total += Fragment.FragmentLength;
  }
  const bool IsSound = Data.HeaderLength == 0 && Total != 0 && Total == Data.DataLength && Total <= MaxPayload;
  return IsSound ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

void Complete(EFI_MANAGED_NETWORK_COMPLETION_TOKEN& Token, EFI_STATUS Status) {
  Token.Status = Status;
  gBS->SignalEvent(Token.Event);
}

}  // namespace

constinit SparePool<ManagedChild::ReceivedFrame, ManagedChild::kMostSpareFrames> ManagedChild::mSpareFrames;

// A new frame holds just its payload: a receiver may keep it long (a fragment waiting for the rest of its
// datagram), so only the few spares may be larger than what they carry.
Result<Owned<ManagedChild::ReceivedFrame>> ManagedChild::TakeFrame(UINTN PayloadSize) {
  if (Owned<ReceivedFrame> Spare =
          mSpareFrames.Take([&](const ReceivedFrame& Frame) { return Frame.Capacity >= PayloadSize; }))
    return Spare;
  static_assert(offsetof(ReceivedFrame, Header) + sizeof(EthernetHeader) == sizeof(ReceivedFrame));
  void* const Memory = PayloadSize <= MAX_UINT32 ? PlatPoolAlloc(sizeof(ReceivedFrame) + PayloadSize) : nullptr;
  if (Memory == nullptr)
    return Failure(EFI_OUT_OF_RESOURCES);
  return Owned<ReceivedFrame>(new (Memory) ReceivedFrame{.Capacity = static_cast<UINT32>(PayloadSize)});
}

void ManagedChild::OnFrameRecycled(EFI_EVENT, void* Recycled) {
  auto* const Frame = static_cast<ReceivedFrame*>(Recycled);
  if (!std::exchange(Frame->IsLent, FALSE))
    return;
  mSpareFrames.GiveBack(Owned<ReceivedFrame>(Frame));
}

ManagedChild::ManagedChild(ManagedInterface& Interface)
    : ServiceChild({.GetModeData = Method<&ManagedChild::GetModeData>,
                    .Configure = Method<&ManagedChild::Configure>,
                    .McastIpToMac = Method<&ManagedChild::McastIpToMac>,
                    .Groups = Method<&ManagedChild::Groups>,
                    .Transmit = Method<&ManagedChild::Transmit>,
                    .Receive = Method<&ManagedChild::Receive>,
                    .Cancel = Method<&ManagedChild::Cancel>,
                    .Poll = Method<&ManagedChild::Poll>}),
      mAdapter(Interface.Owner),
      mVlanId(Interface.VlanId) {}

EFI_STATUS ManagedChild::GetModeData(EFI_MANAGED_NETWORK_CONFIG_DATA* Config, EFI_SIMPLE_NETWORK_MODE* Mode) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (Config != nullptr)
    *Config = mConfig.value_or(EFI_MANAGED_NETWORK_CONFIG_DATA{});
  if (Mode != nullptr)
    mAdapter.ReadMode(*Mode);
  return mConfig ? EFI_SUCCESS : EFI_NOT_STARTED;
}

EFI_STATUS ManagedChild::Configure(const EFI_MANAGED_NETWORK_CONFIG_DATA* Config) {
  if (Config != nullptr && Config->ProtocolTypeFilter != 0 && Config->ProtocolTypeFilter < kFirstEtherType)
    return EFI_INVALID_PARAMETER;
  if (Config != nullptr && (Config->EnableReceiveTimestamps || Config->ReceivedQueueTimeoutValue != 0))
    return EFI_UNSUPPORTED;

  const RaisedTpl Lock(TPL_CALLBACK);
  if (Config == nullptr || (mConfig && mConfig->FlushQueuesOnReset))
    mFrames.Clear();
  if (Config == nullptr) {
    Cancel(nullptr);
    mGroups.Clear();
    mConfig.reset();
    mAdapter.UpdateFilters();
    return EFI_SUCCESS;
  }
  const auto Former = std::exchange(mConfig, *Config);
  const EFI_STATUS Status = mAdapter.UpdateFilters();
  if (EFI_ERROR(Status))
    mConfig = Former;
  return Status;
}

// RFC 1112 and RFC 2464.
EFI_STATUS ManagedChild::McastIpToMac(BOOLEAN IsIpv6, const EFI_IP_ADDRESS* Ip, EFI_MAC_ADDRESS* Mac) {
  if (Ip == nullptr || Mac == nullptr ||
      (IsIpv6 ? Ip->v6.Addr[0] != 0xFF : ClassifyIpv4Address(ToHostOrder(Ip->v4)) != Ipv4Class::D))
    return EFI_INVALID_PARAMETER;
  if (!mConfig)
    return EFI_NOT_STARTED;
  if (IsIpv6)
    *Mac = {0x33, 0x33, Ip->v6.Addr[12], Ip->v6.Addr[13], Ip->v6.Addr[14], Ip->v6.Addr[15]};
  else
    *Mac = {0x01, 0x00, 0x5E, static_cast<UINT8>(Ip->v4.Addr[1] & 0x7F), Ip->v4.Addr[2], Ip->v4.Addr[3]};
  return EFI_SUCCESS;
}

EFI_STATUS ManagedChild::Groups(BOOLEAN Join, const EFI_MAC_ADDRESS* Mac) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mConfig)
    return EFI_NOT_STARTED;
  if (Mac == nullptr && !Join) {
    mGroups.Clear();
    return EFI_SUCCESS;
  }
  if (Mac == nullptr || !EthernetAddress::From(*Mac).IsGroup() || !mConfig->EnableMulticastReceive)
    return EFI_INVALID_PARAMETER;

  const EthernetAddress Group = EthernetAddress::From(*Mac);
  const EthernetAddress* const Joined = std::find(mGroups.begin(), mGroups.end(), Group);
  if (Joined == mGroups.end())
    return Join ? mGroups.Append(Group) : EFI_NOT_FOUND;
  if (Join)
    return EFI_ALREADY_STARTED;
  mGroups.Erase(Joined - mGroups.begin());
  return EFI_SUCCESS;
}

EFI_STATUS ManagedChild::Transmit(Token* Request) {
  if (Request == nullptr || Request->Event == nullptr || Request->Packet.TxData == nullptr)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mConfig)
    return EFI_NOT_STARTED;
  TRY(CheckTransmitData(*Request->Packet.TxData, mAdapter.MaxPayload()));
  Complete(*Request, mAdapter.Transmit(mVlanId, *Request->Packet.TxData));
  return EFI_SUCCESS;
}

EFI_STATUS ManagedChild::Receive(Token* Request) {
  if (Request == nullptr || Request->Event == nullptr)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mConfig)
    return EFI_NOT_STARTED;
  for (const auto& Pending : mReceives) {
    if (Pending.Key == Request || Pending.Key->Event == Request->Event)
      return EFI_ACCESS_DENIED;
  }
  TRY(mReceives.InsertMapEntry(Request));
  CompleteReceives();
  return EFI_SUCCESS;
}

EFI_STATUS ManagedChild::Cancel(Token* Request) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (!mConfig)
    return EFI_NOT_STARTED;
  if (Request != nullptr && mReceives.FindMapEntry(Request) == nullptr)
    return EFI_NOT_FOUND;
  for (auto& Pending : mReceives) {
    if (Request == nullptr || Pending.Key == Request) {
      Pending.Key->Packet.RxData = nullptr;
      Complete(*mReceives.RemoveMapEntry(Pending), EFI_ABORTED);
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS ManagedChild::Poll() {
  const RaisedTpl Lock(TPL_CALLBACK);
  return mConfig ? mAdapter.Poll() : EFI_NOT_STARTED;
}

UINT32 ManagedChild::WantedFilters() const {
  if (!mConfig)
    return 0;
  return (mConfig->EnableUnicastReceive ? EFI_SIMPLE_NETWORK_RECEIVE_UNICAST : 0) |
         (mConfig->EnableBroadcastReceive ? EFI_SIMPLE_NETWORK_RECEIVE_BROADCAST : 0) |
         (mConfig->EnableMulticastReceive ? EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS_MULTICAST : 0) |
         (mConfig->EnablePromiscuousReceive ? EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS : 0);
}

bool ManagedChild::IsAddressee(const EthernetAddress& Destination) const {
  if (Destination == kEthernetBroadcast)
    return mConfig->EnableBroadcastReceive;
  if (Destination.IsGroup())
    return mConfig->EnableMulticastReceive && std::find(mGroups.begin(), mGroups.end(), Destination) != mGroups.end();
  return mConfig->EnableUnicastReceive && Destination == mAdapter.Address();
}

// Every receiver gets a copy of its own, which it may change and keep for as long as it likes.
EFI_STATUS ManagedChild::Offer(const EthernetHeader& Header, ConstByteSpan Payload) {
  if (!mConfig || (mConfig->ProtocolTypeFilter != 0 && mConfig->ProtocolTypeFilter != Header.Type))
    return EFI_NOT_FOUND;
  const bool IsOurs = IsAddressee(Header.Destination);
  if (!IsOurs && !mConfig->EnablePromiscuousReceive)
    return EFI_NOT_FOUND;

  ReceivedFrame& Frame = mFrames.Append(TRY(TakeFrame(Payload.size())));
  Frame.Header = Header;
  const bool IsBroadcast = Header.Destination == kEthernetBroadcast;
  Frame.Data = {.PacketLength = static_cast<UINT32>(sizeof(Header) + Payload.size()),
                .HeaderLength = sizeof(Header),
                .AddressLength = sizeof(EthernetAddress),
                .DataLength = static_cast<UINT32>(Payload.size()),
                .BroadcastFlag = IsBroadcast,
                .MulticastFlag = !IsBroadcast && Header.Destination.IsGroup(),
                .PromiscuousFlag = !IsOurs,
                .ProtocolType = Header.Type,
                .DestinationAddress = &Frame.Header.Destination,
                .SourceAddress = &Frame.Header.Source,
                .MediaHeader = &Frame.Header,
                .PacketData = &Frame + 1};
  PlatMemCopy(Frame.Data.PacketData, Payload.data(), Payload.size());
  if (mFrames.size() > kMaxWaitingFrames)
    mFrames.Remove(*mFrames.First());
  return CompleteReceives();
}

EFI_STATUS ManagedChild::CompleteReceives() {
  while (!mFrames.empty() && !mReceives.empty()) {
    ReceivedFrame& Frame = *mFrames.First();
    if (!Frame.Recycle)
      Frame.Recycle = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, OnFrameRecycled, &Frame));
    Frame.Data.RecycleEvent = Frame.Recycle.Get();
    Frame.IsLent = TRUE;
    Token& Request = *mReceives.RemoveFirstMapEntry();
    Request.Packet.RxData = &mFrames.Remove(Frame).Release()->Data;
    Complete(Request, EFI_SUCCESS);
  }
  return EFI_SUCCESS;
}

EFI_STATUS ManagedInterface::Open() {
  if (VlanId != 0 && !mInstalledPath) {
    mPath =
        TRY(PlatDevicePathAppendNode(PlatDevicePathFromHandle(Owner.Controller), VLAN_DEVICE_PATH{.VlanId = VlanId}));
    mInstalledPath = TRY(InstalledProtocol::Install<EFI_DEVICE_PATH_PROTOCOL>(nullptr, mPath.Raw()));
  }
  const EFI_HANDLE Handle = VlanId != 0 ? mInstalledPath.Handle() : Owner.Controller;
  if (VlanId != 0)
    mTieToAdapter = TRY(OpenedProtocol<EFI_SIMPLE_NETWORK_PROTOCOL>::Open(Owner.Controller, Owner.Driver, Handle,
                                                                          EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER));
  mInstalled = TRY(InstalledProtocol::Install<Binding>(Handle, this));
  return EFI_SUCCESS;
}

// The children go first: the drivers that stop with them still need the service binding.
EFI_STATUS ManagedInterface::Close() {
  TRY(DestroyAllChildren());
  TRY(mInstalled.Uninstall());
  mTieToAdapter = {};
  const EFI_STATUS Status = mInstalledPath.Uninstall();
  if (EFI_ERROR(Status))
    Open();
  return Status;
}
