// Configuring an IPv4 child: its address, routes and groups.
#include "netherd/Child.h"

#include "lib/net/DeferredCall.h"
#include "netherd/Icmp.h"
#include "netherd/Service.h"

Ip4ChildContext::Ip4ChildContext(Ip4ServiceContext& Service)
    : ServiceChild({.GetModeData = Method<&Ip4ChildContext::Ip4GetModeData>,
                    .Configure = Method<&Ip4ChildContext::Ip4Configure>,
                    .Groups = Method<&Ip4ChildContext::Ip4ManageGroups>,
                    .Routes = Method<&Ip4ChildContext::Ip4Routes>,
                    .Transmit = Method<&Ip4ChildContext::Ip4Transmit>,
                    .Receive = Method<&Ip4ChildContext::Ip4Receive>,
                    .Cancel = Method<&Ip4ChildContext::Ip4CancelToken>,
                    .Poll = Method<&Ip4ChildContext::Ip4Poll>}),
      mService(Service) {}

EFI_STATUS Ip4ChildContext::CheckMapped() const {
  if (!mIsConfigured)
    return EFI_NOT_STARTED;
  return Interface->Configured ? EFI_SUCCESS : EFI_NO_MAPPING;
}

EFI_STATUS Ip4ChildContext::Ip4GetModeData(EFI_IP4_MODE_DATA* Mode, EFI_MANAGED_NETWORK_CONFIG_DATA* MnpConfig,
                                           EFI_SIMPLE_NETWORK_MODE* SnpMode) {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (Mode != nullptr) {
    *Mode = {.IsStarted = mIsConfigured,
             .MaxPacketSize = mService.MaxPacketSize,
             .ConfigData = mConfigData,
             .GroupCount = static_cast<UINT32>(mGroups.size()),
             .GroupTable = mGroups.empty() ? nullptr : mGroups.data(),
             .IcmpTypeCount = static_cast<UINT32>(SupportedIcmpTypes().size()),
             .IcmpTypeList = SupportedIcmpTypes().data()};
    if (mIsConfigured) {
      Mode->ConfigData.StationAddress = ToIpv4Address(Interface->Ip);
      Mode->ConfigData.SubnetMask = ToIpv4Address(Interface->SubnetMask);
      Mode->IsConfigured = Interface->Configured;
      mEfiRouteTable = TRY(RouteTable->Export());
      Mode->RouteCount = mEfiRouteTable.size();
      Mode->RouteTable = mEfiRouteTable.data();
    }
  }
  return mService.Mnp->GetModeData(mService.Mnp.Get(), MnpConfig, SnpMode);
}

EFI_STATUS Ip4ChildContext::Ip4Configure(const EFI_IP4_CONFIG_DATA* Config) {
  if (Config != nullptr && !Config->UseDefaultAddress &&
      !IsUsableStationAddress(ToHostOrder(Config->StationAddress), ToHostOrder(Config->SubnetMask)))
    return EFI_INVALID_PARAMETER;

  const RaisedTpl Lock(TPL_CALLBACK);
  const Finally UpdateFilter([this] { mService.UpdatePromiscuousReception(); });
  if (Config != nullptr)
    return mIsConfigured ? Reconfigure(*Config) : TakeAddress(*Config);
  const EFI_STATUS Status = TearDownIp4Child();
  mIsConfigured = false;
  return Status;
}

// Everything may change but the address.
EFI_STATUS Ip4ChildContext::Reconfigure(const EFI_IP4_CONFIG_DATA& Config) {
  if (!Config.UseDefaultAddress != !mConfigData.UseDefaultAddress)
    return EFI_ALREADY_STARTED;
  if (!Config.UseDefaultAddress &&
      (Config.StationAddress != mConfigData.StationAddress || Config.SubnetMask != mConfigData.SubnetMask))
    return EFI_ALREADY_STARTED;
  TRY(CheckMapped());
  if (EFI_ERROR(CancelChildTokens(nullptr)))
    return EFI_DEVICE_ERROR;
  mConfigData = Config;
  return EFI_SUCCESS;
}

// A child that has to wait for the default address answers EFI_NO_MAPPING, yet is configured.
EFI_STATUS Ip4ChildContext::TakeAddress(const EFI_IP4_CONFIG_DATA& Config) {
  DropAddress();
  Finally Undo([this] { DropAddress(); });
  if (Config.UseDefaultAddress) {
    TRY(mService.Config2.RequestDefaultAddress());
    RouteTable = TRY(Make<RoutingTable>(mService.DefaultRouteTable));
    Interface = mService.DefaultInterface;
  } else {
    const UINT32 Address = ToHostOrder(Config.StationAddress);
    const UINT32 Mask = ToHostOrder(Config.SubnetMask);
    RouteTable = TRY(Make<RoutingTable>());
    TRY(RouteTable->InsertRouteEntry(Address, Mask, 0));
    Interface = TRY(mService.ShareInterface(Address, Mask));
  }
  TRY(TieToArp());
  Undo.Dismiss();

  mConfigData = Config;
  mIsConfigured = true;
  return CheckMapped();
}

EFI_STATUS Ip4ChildContext::TieToArp() {
  mArpTie = {};
  if (Interface->ArpHandle() != nullptr)
    mArpTie = TRY(OpenedProtocol<EFI_ARP_PROTOCOL>::Open(Interface->ArpHandle(), mService.Image, Handle,
                                                         EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER));
  return EFI_SUCCESS;
}

void Ip4ChildContext::DropAddress() {
  mArpTie = {};
  Interface = {};
  RouteTable = {};
}

EFI_STATUS Ip4ChildContext::TearDownIp4Child() {
  if (EFI_ERROR(CancelChildTokens(nullptr)) || EFI_ERROR(UpdateGroupMembership(false, nullptr)))
    return EFI_DEVICE_ERROR;
  mIsConfigured = false;
  DropAddress();
  mReceived.Clear();
  mRxTokens.ClearKeyValueMap();
  mTxTokens.ClearKeyValueMap();
  mGroups = {};
  mEfiRouteTable = {};
  return EFI_SUCCESS;
}

EFI_STATUS Ip4ChildContext::TearDown() {
  TRY(TearDownIp4Child());
  mService.UpdatePromiscuousReception();
  return EFI_SUCCESS;
}

EFI_STATUS Ip4ChildContext::Ip4ManageGroups(BOOLEAN Join, const EFI_IPv4_ADDRESS* Group) {
  if (Group != nullptr ? !IsMulticast(ToHostOrder(*Group)) : Join)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  TRY(CheckMapped());
  return UpdateGroupMembership(Join, Group);
}

const EFI_IPv4_ADDRESS* Ip4ChildContext::FindGroup(UINT32 Address) const {
  const EFI_IPv4_ADDRESS* const Found = std::find(mGroups.begin(), mGroups.end(), ToIpv4Address(Address));
  return Found != mGroups.end() ? Found : nullptr;
}

// Without a group, all are left.
EFI_STATUS Ip4ChildContext::UpdateGroupMembership(bool Join, const EFI_IPv4_ADDRESS* Group) {
  if (Group == nullptr) {
    for (; !mGroups.empty(); mGroups.TakeLast()) {
      if (EFI_ERROR(mService.Igmp.Leave(ToHostOrder(mGroups.back()))))
        return EFI_DEVICE_ERROR;
    }
    return EFI_SUCCESS;
  }

  const UINT32 Address = ToHostOrder(*Group);
  const EFI_IPv4_ADDRESS* const Joined = FindGroup(Address);
  if (Join) {
    if (Joined != nullptr)
      return EFI_ALREADY_STARTED;
    TRY(mGroups.Reserve(mGroups.size() + 1));
    return EFI_ERROR(mService.Igmp.Join(Address)) ? EFI_DEVICE_ERROR : mGroups.Append(*Group);
  }
  if (Joined == nullptr)
    return EFI_NOT_FOUND;
  if (EFI_ERROR(mService.Igmp.Leave(Address)))
    return EFI_DEVICE_ERROR;
  mGroups.Erase(Joined - mGroups.begin());
  return EFI_SUCCESS;
}

EFI_STATUS Ip4ChildContext::Ip4Routes(BOOLEAN Delete, const EFI_IPv4_ADDRESS* Subnet, const EFI_IPv4_ADDRESS* Mask,
                                      const EFI_IPv4_ADDRESS* Gateway) {
  if (Subnet == nullptr || Mask == nullptr || Gateway == nullptr)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  TRY(CheckMapped());

  const UINT32 Dest = ToHostOrder(*Subnet);
  const UINT32 Netmask = ToHostOrder(*Mask);
  const UINT32 NextHop = ToHostOrder(*Gateway);
  if (MaskPrefixLength(Netmask) == kNotAMask || (NextHop != 0 && !Interface->IsNeighbour(NextHop)))
    return EFI_INVALID_PARAMETER;
  return Delete ? RouteTable->RemoveRouteEntry(Dest, Netmask, NextHop)
                : RouteTable->InsertRouteEntry(Dest, Netmask, NextHop);
}

EFI_STATUS Ip4ChildContext::Ip4CancelToken(Token* Request) {
  const RaisedTpl Lock(TPL_CALLBACK);
  TRY(CheckMapped());
  return CancelChildTokens(Request);
}

// Without a token, all are cancelled.
EFI_STATUS Ip4ChildContext::CancelChildTokens(const Token* Request) {
  bool IsFound = false;
  const auto IsMeant = [&](const Token* Queued) {
    IsFound |= Queued == Request;
    return Request == nullptr || Queued == Request;
  };
  for (const auto& Entry : mTxTokens) {
    if (IsMeant(Entry.Key))
      Interface->AbortInterfaceFrames(EFI_ABORTED, Entry.Value);
  }
  for (auto& Entry : mRxTokens) {
    if (IsMeant(Entry.Key)) {
      Token& Cancelled = *mRxTokens.RemoveMapEntry(Entry);
      Cancelled.Status = EFI_ABORTED;
      Cancelled.Packet.RxData = nullptr;
      gBS->SignalEvent(Cancelled.Event);
    }
  }
  DispatchDeferredCalls();

  if (Request != nullptr)
    return IsFound ? EFI_SUCCESS : EFI_NOT_FOUND;
  return mTxTokens.empty() && mRxTokens.empty() ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

EFI_STATUS Ip4ChildContext::Ip4Poll() {
  return mIsConfigured ? mService.Mnp->Poll(mService.Mnp.Get()) : EFI_NOT_STARTED;
}
