// Building, running and tearing down the IPv4 service of a controller.
#include "netherd/Service.h"

#include "lib/net/DeferredCall.h"
#include "lib/net/Interface.h"

namespace {

constexpr UINT64 kTickInterval = Seconds(1);
constexpr UINT64 kMediaCheckInterval = Milliseconds(500);

}  // namespace

Ip4ServiceContext::Ip4ServiceContext(EFI_HANDLE Image, EFI_HANDLE Controller) : Image(Image), Controller(Controller) {
  PlatListInit(mInterfaces);
  OpenDeliveries();
  OpenSentFrames();
}

EFI_STATUS Ip4ServiceContext::Open() {
  // Whoever waits for these protocols is told only when the level drops, and finds the service whole.
  const RaisedTpl Lock(TPL_CALLBACK);
  TRY(OpenLink());
  TRY(Igmp.JoinAllSystems());
  TRY(ResetDefaultInterface());
  TRY(Config2.Open(mSnpMode));
  TRY(mForm.PublishConfig2Form());
  TRY(StartClocks());
  TRY(mReceiver.ArmFrameReceive());
  SeedIdentification();

  mInstalledBinding = TRY(InstalledProtocol::Install<Binding>(Controller, this));
  mInstalledConfig2 = TRY(InstalledProtocol::Install<EFI_IP4_CONFIG2_PROTOCOL>(Controller, &Config2));
  Config2.ReplayStoredItems();
  return EFI_SUCCESS;
}

EFI_STATUS Ip4ServiceContext::OpenLink() {
  Mnp = TRY(ChildProtocol<EFI_MANAGED_NETWORK_PROTOCOL>::Create(Controller, Image));
  TRY(Mnp->Configure(Mnp.Get(), &mMnpConfigData));
  TRY(Mnp->GetModeData(Mnp.Get(), nullptr, &mSnpMode));
  SetParent(Image, Mnp.Handle(), EFI_MANAGED_NETWORK_PROTOCOL::Guid);
  MaxPacketSize = mSnpMode.MaxPacketSize - sizeof(Ip4Header) - (ReadVlanId(Controller) != 0 ? sizeof(VlanTag) : 0);
  OldMaxPacketSize = MaxPacketSize;
  return EFI_SUCCESS;
}

EFI_STATUS Ip4ServiceContext::StartClocks() {
  constexpr UINT32 kTimer = EVT_TIMER | EVT_NOTIFY_SIGNAL;
  mTimer = TRY(Event::Create(kTimer, TPL_CALLBACK, NotifyMember<&Ip4ServiceContext::TickIp4Service>, this));
  mReconfigCheckTimer =
      TRY(Event::Create(kTimer, TPL_CALLBACK, NotifyMember<&Ip4ServiceContext::CheckMediaReconnect>, this));
  mReconfigEvent = TRY(CreateDeferredEvent<&Ip4ServiceContext::RestartAutoConfiguration>(this));
  TRY(mTimer.SetTimer(TimerPeriodic, kTickInterval));
  return mReconfigCheckTimer.SetTimer(TimerPeriodic, kMediaCheckInterval);
}

EFI_STATUS Ip4ServiceContext::UninstallProtocols() {
  TRY(mInstalledConfig2.Uninstall());
  const EFI_STATUS Status = mInstalledBinding.Uninstall();
  if (EFI_ERROR(Status))
    mInstalledConfig2 = TRY(InstalledProtocol::Install<EFI_IP4_CONFIG2_PROTOCOL>(Controller, &Config2));
  return Status;
}

// What is cancelled here ends in deferred calls, and those must have run before the members go.
void Ip4ServiceContext::TearDownIp4Service() {
  const RaisedTpl Lock(TPL_CALLBACK);
  State = ServiceState::Destroying;
  mTimer = {};
  mReconfigCheckTimer = {};
  Config2.Dhcp.Close();
  mReceiver.StopFrameReceive();
  DefaultInterface = {};
  Assemble.FlushReassemblyTable();
  Mnp = {};
  DispatchDeferredCalls();
  CloseDeliveries();
  CloseSentFrames();
}

LinkInterface* Ip4ServiceContext::FindInterface(FunctionRef<bool(const LinkInterface&)> Fits) const {
  for (LinkInterface& Interface : Interfaces()) {
    if (Interface.Configured && Fits(Interface))
      return &Interface;
  }
  return nullptr;
}

LinkInterface* Ip4ServiceContext::LocateSubnetInterface(UINT32 Address) const {
  return FindInterface([=](const LinkInterface& Interface) { return Interface.SubnetHolds(Address); });
}

LinkInterface* Ip4ServiceContext::LocateAddressInterface(UINT32 Address) const {
  return FindInterface([=](const LinkInterface& Interface) { return Interface.Ip == Address; });
}

Result<Shared<LinkInterface>> Ip4ServiceContext::NewLinkInterface() const {
  return Shared(TRY(Make<LinkInterface>(Mnp.Get(), mSnpMode, Controller, Image)));
}

Result<Shared<LinkInterface>> Ip4ServiceContext::ShareInterface(UINT32 Address, UINT32 Mask) {
  const auto IsSame = [=](const LinkInterface& Other) { return Other.Ip == Address && Other.SubnetMask == Mask; };
  if (LinkInterface* const Existing = FindInterface(IsSame))
    return Shared<LinkInterface>::Retain(*Existing);
  Shared<LinkInterface> New = TRY(NewLinkInterface());
  if (EFI_ERROR(New->BindInterfaceAddress(Address, Mask)))
    return Failure(EFI_DEVICE_ERROR);
  PlatListInsertTail(mInterfaces, New->Link);
  return New;
}

EFI_STATUS Ip4ServiceContext::ResetDefaultInterface() {
  Shared<LinkInterface> Interface = TRY(NewLinkInterface());
  DefaultRouteTable = TRY(Make<RoutingTable>());
  PlatListInsertHead(mInterfaces, Interface->Link);
  DefaultInterface = std::move(Interface);
  Assemble.FlushReassemblyTable();
  State = ServiceState::Unstarted;
  Reconfig = false;
  return EFI_SUCCESS;
}

EFI_STATUS Ip4ServiceContext::AssignDefaultAddress(UINT32 Address, UINT32 Mask) {
  if (Address != DefaultInterface->Ip || Mask != DefaultInterface->SubnetMask) {
    if (Reconfig)
      TRY(ResetDefaultInterface());
    TRY(DefaultRouteTable->MakeRoom(1));
    TRY(DefaultInterface->BindInterfaceAddress(Address, Mask));
    DefaultRouteTable->InsertRouteEntry(Address, Mask, 0);
    for (Ip4ChildContext& Child : Children) {
      if (Child.Interface.Get() == DefaultInterface.Get())
        TRY(Child.TieToArp());
    }
  }
  State = ServiceState::Configured;
  return EFI_SUCCESS;
}

void Ip4ServiceContext::UpdatePromiscuousReception() {
  const bool IsWanted = Children.Find([](const Ip4ChildContext& Child) { return Child.IsPromiscuous(); }) != nullptr;
  if (IsWanted == IsPromiscuous())
    return;
  mMnpConfigData.EnablePromiscuousReceive = IsWanted;
  if (EFI_ERROR(Mnp->Configure(Mnp.Get(), &mMnpConfigData)))
    mMnpConfigData.EnablePromiscuousReceive = !IsWanted;
}

EFI_STATUS Ip4ServiceContext::DeliverToChildren(PacketRef Datagram) {
  bool IsTaken = false;
  for (Ip4ChildContext& Child : Children)
    IsTaken |= !EFI_ERROR(Child.Offer(*Datagram));
  // With this view gone, the last receiver needs no copy.
  Datagram = {};
  if (!IsTaken)
    return EFI_NOT_FOUND;
  for (Ip4ChildContext& Child : Children)
    Child.DeliverPendingPackets();
  return EFI_SUCCESS;
}

void Ip4ServiceContext::TickIp4Service() {
  Assemble.Age();
  for (Ip4ChildContext& Child : Children) {
    Child.AgeReceivedPackets();
    Child.AgePendingTransmits();
  }
  Igmp.Tick();
  mReceiver.ArmFrameReceive();  // In case the managed network refused the last request.
  DispatchDeferredCalls();
}

// The cable may now lead to another network.
void Ip4ServiceContext::CheckMediaReconnect() {
  const EFI_STATUS Status = Mnp->GetModeData(Mnp.Get(), nullptr, &mSnpMode);
  if (EFI_ERROR(Status) && Status != EFI_NOT_STARTED)
    return;
  const bool WasPresent = std::exchange(mMediaPresent, mSnpMode.MediaPresent);
  if (!WasPresent && mMediaPresent && Config2.UsesDhcp()) {
    mReconfigEvent.Signal();
    DispatchDeferredCalls();
  }
}

// Children that still wait for their first address keep their interface, and so get it.
void Ip4ServiceContext::RestartAutoConfiguration() {
  if (State == ServiceState::Destroying)
    return;
  State = ServiceState::Unstarted;
  Reconfig = DefaultInterface->Configured;
  Config2.Dhcp.BeginDhcp4Configuration();
}
