// One DHCP exchange, from making the child to destroying it.
#include "netherd/Dhcp.h"

#include "lib/net/DeferredCall.h"
#include "netherd/Service.h"

namespace {

// RFC 2132.
constexpr UINT8 kSubnetMaskTag = 1;
constexpr UINT8 kRouterTag = 3;
constexpr UINT8 kDnsServersTag = 6;
constexpr UINT8 kParameterListTag = 55;

constexpr struct {
  UINT8 Tag = kParameterListTag;
  UINT8 Length = sizeof(Wanted);
  UINT8 Wanted[3] = {kSubnetMaskTag, kRouterTag, kDnsServersTag};
} kParameterRequest;

}  // namespace

EFI_STATUS DhcpConfigurator::BeginDhcp4Configuration() {
  if (mService.State != ServiceState::Unstarted || mDhcp4)
    return EFI_SUCCESS;
  auto Child = ChildProtocol<EFI_DHCP4_PROTOCOL>::Create(mService.Controller, mService.Image);
  if (StatusOf(Child) == EFI_UNSUPPORTED && !mDhcp4SbNotifyEvent)
    mDhcp4SbNotifyEvent = TRY(PlatProtocolNotifyEvent(EFI_DHCP4_PROTOCOL::ServiceBindingGuid, TPL_CALLBACK,
                                                      NotifyMember<&DhcpConfigurator::OnDhcp4ServiceArrival>, this));
  mDhcp4 = TRY(std::move(Child));
  mDhcp4SbNotifyEvent = {};

  const EFI_STATUS Status = StartExchange();
  if (EFI_ERROR(Status))
    ReleaseDhcp4Child();
  return Status;
}

EFI_STATUS DhcpConfigurator::StartExchange() {
  // Another user of the interface may have a lease already.
  EFI_DHCP4_MODE_DATA Mode{};
  TRY(mDhcp4->GetModeData(mDhcp4.Get(), &Mode));
  if (Mode.State == Dhcp4Bound) {
    OnDhcp4Done();
    return EFI_SUCCESS;
  }

  const auto* const Option = reinterpret_cast<const EFI_DHCP4_PACKET_OPTION*>(&kParameterRequest);
  const EFI_DHCP4_CONFIG_DATA Config{.OptionCount = 1, .OptionList = &Option};
  TRY(mDhcp4->Configure(mDhcp4.Get(), &Config));
  mDhcp4Event = TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyMember<&DhcpConfigurator::OnDhcp4Done>, this));
  TRY(mDhcp4->Start(mDhcp4.Get(), mDhcp4Event.Get()));
  mService.State = ServiceState::Started;
  DispatchDeferredCalls();
  return EFI_SUCCESS;
}

void DhcpConfigurator::OnDhcp4Done() {
  EFI_DHCP4_MODE_DATA Mode{};
  if (!EFI_ERROR(mDhcp4->GetModeData(mDhcp4.Get(), &Mode)) && Mode.State == Dhcp4Bound)
    ApplyLease(Mode);
  ReleaseDhcp4Child();
  DispatchDeferredCalls();
}

void DhcpConfigurator::OnDhcp4ServiceArrival() {
  if (mService.Config2.UsesDhcp())
    BeginDhcp4Configuration();
}

EFI_STATUS DhcpConfigurator::ApplyLease(const EFI_DHCP4_MODE_DATA& Lease) {
  const UINT32 Address = ToHostOrder(Lease.ClientAddress);
  const UINT32 Mask = ToHostOrder(Lease.SubnetMask);
  if (!IsUsableStationAddress(Address, Mask))
    return EFI_INVALID_PARAMETER;
  TRY(mService.AssignDefaultAddress(Address, Mask));
  if (const UINT32 Router = ToHostOrder(Lease.RouterAddress); Router != 0)
    mService.DefaultRouteTable->InsertRouteEntry(0, 0, Router);
  return mService.Config2.StoreDnsServerList(TRY(FindDnsServers(Lease.ReplyPacket)));
}

Result<ConstByteSpan> DhcpConfigurator::FindDnsServers(const EFI_DHCP4_PACKET* Reply) const {
  using Option = const EFI_DHCP4_PACKET_OPTION*;
  const Vector<Option> Options = TRY(QuerySized<Option>([&](UINTN* Size, Option* Table) {
    UINT32 Count = *Size / sizeof(Option);
    const EFI_STATUS Status = mDhcp4->Parse(mDhcp4.Get(), Reply, &Count, Table);
    *Size = Count * sizeof(Option);
    return Status;
  }));
  for (const Option Each : Options) {
    if (Each->OpCode == kDnsServersTag && Each->Length != 0 && Each->Length % sizeof(EFI_IPv4_ADDRESS) == 0)
      return ConstByteSpan(+Each->Data, Each->Length);
  }
  return Failure(EFI_NOT_FOUND);
}

// Stopping may signal the event; at this level it is closed before it can run.
void DhcpConfigurator::ReleaseDhcp4Child() {
  const RaisedTpl Lock(TPL_CALLBACK);
  if (mDhcp4) {
    mDhcp4->Stop(mDhcp4.Get());
    mDhcp4->Configure(mDhcp4.Get(), nullptr);
  }
  mDhcp4 = {};
  mDhcp4Event = {};
}

void DhcpConfigurator::Close() {
  ReleaseDhcp4Child();
  mDhcp4SbNotifyEvent = {};
}
