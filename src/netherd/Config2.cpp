// Reading, setting and watching the items of the IPv4 configuration protocol.
#include "netherd/Config2.h"

#include "lib/net/Interface.h"
#include "netherd/Config2Store.h"
#include "netherd/Service.h"

namespace {

// What a static policy consists of, in the order in which it is applied.
constexpr Config2Context::DataType kStaticItems[] = {Ip4Config2DataTypeManualAddress, Ip4Config2DataTypeGateway,
                                                     Ip4Config2DataTypeDnsServer};

// In the order of their interface numbers.
constinit LIST_ENTRY mInstances{&mInstances, &mInstances};

using AddressList = std::span<const EFI_IPv4_ADDRESS>;

AddressList AddressesIn(ConstByteSpan Data) { return ViewAsArray<EFI_IPv4_ADDRESS>(Data); }

bool Contains(AddressList Addresses, const EFI_IPv4_ADDRESS& Sought) {
  return std::find(Addresses.begin(), Addresses.end(), Sought) != Addresses.end();
}

bool AreUsableGateways(AddressList Gateways, UINT32 Mask) {
  for (; !Gateways.empty(); Gateways = Gateways.subspan(1)) {
    if ((Mask != 0 && !IsIpv4UnicastOnSubnet(ToHostOrder(Gateways[0]), Mask)) ||
        Contains(Gateways.subspan(1), Gateways[0]))
      return false;
  }
  return true;
}

}  // namespace

void Config2Context::Config2Item::Hold(Buffer New) {
  Data = std::move(New);
  Status = Data.empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

void Config2Context::Config2Item::Notify() const {
  for (const auto& Registered : NotifyEvents)
    gBS->SignalEvent(Registered.Key);
}

Config2Context::Config2Context(Ip4ServiceContext& Service)
    : EFI_IP4_CONFIG2_PROTOCOL{.SetData = Method<&Config2Context::Ip4SetData>,
                               .GetData = Method<&Config2Context::Ip4GetData>,
                               .RegisterDataNotify = Method<&Config2Context::Ip4RegisterDataNotify>,
                               .UnregisterDataNotify = Method<&Config2Context::Ip4UnregisterDataNotify>},
      Dhcp(Service),
      mService(Service) {
  LIST_ENTRY* Next = mInstances.ForwardLink;
  for (; Next != &mInstances && ContainerOf<Config2Context>(*Next).mIfIndex == mIfIndex; Next = Next->ForwardLink)
    ++mIfIndex;
  PlatListInsertTail(*Next, Link);
  mDataItem[Ip4Config2DataTypeInterfaceInfo].Status = mDataItem[Ip4Config2DataTypePolicy].Status = EFI_SUCCESS;
}

bool Config2Context::AnyExists() { return !IsListEmpty(mInstances); }

EFI_STATUS Config2Context::Open(const EFI_SIMPLE_NETWORK_MODE& Mode) {
  mMacString = TRY(FormatMacString(mService.Controller));
  mInterfaceInfo = {.IfType = Mode.IfType, .HwAddressSize = Mode.HwAddressSize, .HwAddress = Mode.CurrentAddress};
  PlatFormatToBuffer(mInterfaceInfo.Name, u"eth%d", mIfIndex);

  Result<LoadedItems> Found = LoadConfig2Variable(mMacString.CStr());
  if (StatusOf(Found) == EFI_NOT_FOUND) {
    Store();  // A full store is no reason to go without a network.
    return EFI_SUCCESS;
  }
  const LoadedItems Loaded = TRY(std::move(Found));
  mPolicy = ReadAt<EFI_IP4_CONFIG2_POLICY>(Loaded.Items[Ip4Config2DataTypePolicy]).value_or(mPolicy);
  // Under DHCP the rest is never replayed, so it would never be in force.
  if (!UsesDhcp()) {
    for (const DataType Type : kStaticItems)
      mDataItem[Type].Hold(TRY(Buffer::CopyOf(Loaded.Items[Type])));
  }
  return EFI_SUCCESS;
}

// An item that is refused does not keep the interface from starting, or it could never be put right. It is dropped,
// so that what is shown and stored is what is in force; but while a setting is refused only for want of pool, the
// variable is left as it was, for the next start to try again.
void Config2Context::ReplayStoredItems() {
  if (UsesDhcp()) {
    Apply(Ip4Config2DataTypePolicy, BytesOf(mPolicy));
    return;
  }
  bool Dropped = false, Starved = false;
  for (const DataType Type : kStaticItems) {
    Config2Item& Item = mDataItem[Type];
    if (Item.Data.empty())
      continue;
    if (const EFI_STATUS Status = Apply(Type, Item.Data); Status != EFI_ABORTED && EFI_ERROR(Status)) {
      Item.Hold({});
      Dropped = true;
      Starved |= Status == EFI_OUT_OF_RESOURCES;
    }
  }
  if (Dropped && !Starved)
    Store();
}

EFI_STATUS Config2Context::RequestDefaultAddress() {
  if (mService.State != ServiceState::Unstarted || UsesDhcp())
    return EFI_SUCCESS;
  constexpr EFI_IP4_CONFIG2_POLICY kDhcp = Ip4Config2PolicyDhcp;
  return Ip4SetData(Ip4Config2DataTypePolicy, sizeof(kDhcp), &kDhcp);
}

EFI_STATUS Config2Context::Ip4SetData(DataType Type, UINTN Size, const void* Data) {
  if ((Data == nullptr) != (Size == 0))
    return EFI_INVALID_PARAMETER;
  if (Type >= Ip4Config2DataTypeMaximum)
    return EFI_UNSUPPORTED;
  const RaisedTpl Lock(TPL_CALLBACK);
  if (mDataItem[Type].Status == EFI_NOT_READY)
    return EFI_ACCESS_DENIED;

  const EFI_STATUS Status = Apply(Type, {static_cast<const UINT8*>(Data), Size});
  if (Status != EFI_ABORTED)
    TRY(Status);
  mDataItem[Type].Notify();
  if (Status != EFI_ABORTED)
    Store();
  return EFI_SUCCESS;
}

EFI_STATUS Config2Context::Ip4GetData(DataType Type, UINTN* Size, void* Data) {
  if (Size == nullptr || (*Size != 0 && Data == nullptr))
    return EFI_INVALID_PARAMETER;
  if (Type >= Ip4Config2DataTypeMaximum)
    return EFI_NOT_FOUND;
  const RaisedTpl Lock(TPL_CALLBACK);
  TRY(mDataItem[Type].Status);
  if (Type == Ip4Config2DataTypeInterfaceInfo)
    return ReadInterfaceInfoItem(*Size, Data);
  return AnswerSized(DataOf(Type), Size, Data);
}

EFI_STATUS Config2Context::Ip4RegisterDataNotify(DataType Type, EFI_EVENT Event) {
  if (Event == nullptr)
    return EFI_INVALID_PARAMETER;
  if (Type >= Ip4Config2DataTypeMaximum)
    return EFI_UNSUPPORTED;
  const RaisedTpl Lock(TPL_CALLBACK);
  auto& Events = mDataItem[Type].NotifyEvents;
  return Events.FindMapEntry(Event) != nullptr ? EFI_ACCESS_DENIED : Events.InsertMapEntry(Event);
}

EFI_STATUS Config2Context::Ip4UnregisterDataNotify(DataType Type, EFI_EVENT Event) {
  if (Event == nullptr)
    return EFI_INVALID_PARAMETER;
  const RaisedTpl Lock(TPL_CALLBACK);
  auto* const Entry = Type < Ip4Config2DataTypeMaximum ? mDataItem[Type].NotifyEvents.FindMapEntry(Event) : nullptr;
  if (Entry == nullptr)
    return EFI_NOT_FOUND;
  mDataItem[Type].NotifyEvents.RemoveMapEntry(*Entry);
  return EFI_SUCCESS;
}

ConstByteSpan Config2Context::DataOf(DataType Type) const {
  return Type == Ip4Config2DataTypePolicy ? BytesOf(mPolicy) : ConstByteSpan(mDataItem[Type].Data);
}

// What DHCP gave is not kept.
EFI_STATUS Config2Context::Store() const {
  StoredItems Items;
  Items[Ip4Config2DataTypePolicy] = DataOf(Ip4Config2DataTypePolicy);
  if (!UsesDhcp()) {
    for (const DataType Type : kStaticItems)
      Items[Type] = DataOf(Type);
  }
  return StoreConfig2Variable(mMacString.CStr(), Items);
}

// The routes follow the record.
EFI_STATUS Config2Context::ReadInterfaceInfoItem(UINTN& Size, void* Data) const {
  const Vector<EFI_IP4_ROUTE_TABLE> Routes = TRY(mService.DefaultRouteTable->Export());
  const ConstByteSpan RouteBytes = BytesOfElements(Routes);
  if (const UINTN Needed = sizeof(mInterfaceInfo) + RouteBytes.size(); Size < Needed) {
    Size = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  auto& Info = *static_cast<EFI_IP4_CONFIG2_INTERFACE_INFO*>(Data) = mInterfaceInfo;
  Info.StationAddress = ToIpv4Address(mService.DefaultInterface->Ip);
  Info.SubnetMask = ToIpv4Address(mService.DefaultInterface->SubnetMask);
  Info.RouteTableSize = Routes.size();
  Info.RouteTable = reinterpret_cast<EFI_IP4_ROUTE_TABLE*>(&Info + 1);
  PlatMemCopy(Info.RouteTable, RouteBytes.data(), RouteBytes.size());
  return EFI_SUCCESS;
}

// In a replay the data is the item's own, so each handler copies it before it changes the item.
EFI_STATUS Config2Context::Apply(DataType Type, ConstByteSpan Data) {
  switch (Type) {
    case Ip4Config2DataTypePolicy: return ApplyPolicyItem(Data);
    case Ip4Config2DataTypeManualAddress: return ApplyManualAddressItem(Data);
    case Ip4Config2DataTypeGateway: return ApplyGatewayItem(Data);
    case Ip4Config2DataTypeDnsServer: return ApplyDnsServerItem(Data);
    default: return EFI_WRITE_PROTECTED;
  }
}

EFI_STATUS Config2Context::ApplyPolicyItem(ConstByteSpan Data) {
  if (Data.size() != sizeof(mPolicy))
    return EFI_BAD_BUFFER_SIZE;
  const auto Policy = TRY(ReadAt<EFI_IP4_CONFIG2_POLICY>(Data));
  if (Policy >= Ip4Config2PolicyMax)
    return EFI_INVALID_PARAMETER;
  // Asking again for DHCP that has brought no address starts it anew.
  if (Policy == mPolicy && (!UsesDhcp() || mService.State == ServiceState::Configured))
    return EFI_ABORTED;

  // A default interface without an address has nothing to drop, and children that wait for one hold it.
  if (Policy != mPolicy || mService.DefaultInterface->Configured)
    TRY(mService.ResetDefaultInterface());
  else
    mService.State = ServiceState::Unstarted;
  if (std::exchange(mPolicy, Policy) != Policy) {
    for (const DataType Type : kStaticItems) {
      mDataItem[Type].Clear();
      mDataItem[Type].Notify();
    }
  }
  if (UsesDhcp())
    Dhcp.BeginDhcp4Configuration();
  else
    Dhcp.Close();
  return EFI_SUCCESS;
}

// All addresses of the list are kept, but only the first is used.
EFI_STATUS Config2Context::ApplyManualAddressItem(ConstByteSpan Data) {
  if (Data.size() % sizeof(EFI_IP4_CONFIG2_MANUAL_ADDRESS) != 0)
    return EFI_BAD_BUFFER_SIZE;
  if (UsesDhcp())
    return EFI_WRITE_PROTECTED;
  Config2Item& Item = mDataItem[Ip4Config2DataTypeManualAddress];
  if (Data.empty()) {
    TRY(mService.ResetDefaultInterface());
    Item.Clear();
    return EFI_SUCCESS;
  }

  const auto First = TRY(ReadAt<EFI_IP4_CONFIG2_MANUAL_ADDRESS>(Data));
  const UINT32 Address = ToHostOrder(First.Address);
  const UINT32 Mask = ToHostOrder(First.SubnetMask);
  if (!IsUsableStationAddress(Address, Mask))
    return EFI_INVALID_PARAMETER;
  const LinkInterface& Default = *mService.DefaultInterface;
  if (Item.Status == EFI_SUCCESS && SameBytes(Item.Data, Data) && Default.Configured && Default.Ip == Address &&
      Default.SubnetMask == Mask)
    return EFI_ABORTED;
  Item.Hold(TRY(Buffer::CopyOf(Data)));
  Item.Status = EFI_NOT_READY;
  mService.Reconfig = true;
  Item.Status = mService.AssignDefaultAddress(Address, Mask);
  if (EFI_ERROR(Item.Status))
    Item.Data = {};
  return Item.Status;
}

EFI_STATUS Config2Context::ApplyGatewayItem(ConstByteSpan Data) {
  if (Data.size() % sizeof(EFI_IPv4_ADDRESS) != 0)
    return EFI_BAD_BUFFER_SIZE;
  if (UsesDhcp())
    return EFI_WRITE_PROTECTED;
  if (!AreUsableGateways(AddressesIn(Data), mService.DefaultInterface->SubnetMask))
    return EFI_INVALID_PARAMETER;

  // A new default address comes with a new route table, which lacks the routes of the gateways kept.
  RoutingTable& Routes = *mService.DefaultRouteTable;
  Config2Item& Item = mDataItem[Ip4Config2DataTypeGateway];
  const auto IsRouted = [&](const EFI_IPv4_ADDRESS& Gateway) { return Routes.Holds(0, 0, ToHostOrder(Gateway)); };
  if (Item.Status == EFI_SUCCESS && SameBytes(Item.Data, Data) && std::ranges::all_of(AddressesIn(Data), IsRouted))
    return EFI_ABORTED;

  // The old routes go only when the new ones can no longer fail.
  Buffer New = TRY(Buffer::CopyOf(Data));
  TRY(Routes.MakeRoom(AddressesIn(New).size()));
  for (const EFI_IPv4_ADDRESS& Gateway : AddressesIn(Item.Data))
    Routes.RemoveRouteEntry(0, 0, ToHostOrder(Gateway));
  for (const EFI_IPv4_ADDRESS& Gateway : AddressesIn(New))
    Routes.InsertRouteEntry(0, 0, ToHostOrder(Gateway));
  Item.Hold(std::move(New));
  return EFI_SUCCESS;
}

EFI_STATUS Config2Context::ApplyDnsServerItem(ConstByteSpan Data) {
  if (UsesDhcp())
    return EFI_WRITE_PROTECTED;
  if (Data.size() % sizeof(EFI_IPv4_ADDRESS) != 0)
    return EFI_BAD_BUFFER_SIZE;
  if (!Data.empty())
    return StoreDnsServerList(Data);
  mDataItem[Ip4Config2DataTypeDnsServer].Clear();
  return EFI_SUCCESS;
}

EFI_STATUS Config2Context::StoreDnsServerList(ConstByteSpan Data) {
  Config2Item& Item = mDataItem[Ip4Config2DataTypeDnsServer];
  bool IsKnown = Data.size() == Item.Data.size();
  for (const EFI_IPv4_ADDRESS& Server : AddressesIn(Data)) {
    if (!IsUsableDnsServer(Server))
      return EFI_INVALID_PARAMETER;
    IsKnown &= Contains(AddressesIn(Item.Data), Server);
  }
  if (IsKnown)
    return EFI_ABORTED;
  Item.Hold(TRY(Buffer::CopyOf(Data)));
  return EFI_SUCCESS;
}
