// IPv4 on one network controller: its addresses, its children and its clocks. All of it runs at TPL_CALLBACK.
#pragma once

#include "netherd/Child.h"
#include "netherd/Config2.h"
#include "netherd/ConfigForm.h"
#include "netherd/Igmp.h"
#include "netherd/Input.h"
#include "netherd/Reassembly.h"

// How far the default address has come.
enum class ServiceState : UINT8 { Unstarted, Started, Configured, Destroying };

class Ip4ServiceContext : public ServiceBinding<Ip4ServiceContext, Ip4ChildContext> {
 public:
  Ip4ServiceContext(EFI_HANDLE Image, EFI_HANDLE Controller);
  ~Ip4ServiceContext() { TearDownIp4Service(); }

  // Builds the service, installs its protocols and applies the stored settings.
  EFI_STATUS Open();

  // After a success the service may be destroyed.
  EFI_STATUS UninstallProtocols();

  // The default interface first. One that children still use stays after it has been replaced as the default.
  ListOf<LinkInterface> Interfaces() const { return ListOf<LinkInterface>(mInterfaces); }

  // The first configured interface that fits, or nullptr.
  LinkInterface* LocateSubnetInterface(UINT32 Address) const;
  LinkInterface* LocateAddressInterface(UINT32 Address) const;

  // The interface with this address, which is made if there is none.
  Result<Shared<LinkInterface>> ShareInterface(UINT32 Address, UINT32 Mask);

  // Starts afresh, without a default address or routes. After a failure the old ones are still there.
  EFI_STATUS ResetDefaultInterface();
  EFI_STATUS AssignDefaultAddress(UINT32 Address, UINT32 Mask);

  bool IsPromiscuous() const { return mMnpConfigData.EnablePromiscuousReceive; }
  void UpdatePromiscuousReception();

  // EFI_NOT_FOUND when no child takes it.
  EFI_STATUS DeliverToChildren(PacketRef Datagram);

  const EFI_HANDLE Image;  // The driver binding's handle.
  const EFI_HANDLE Controller;
  ServiceState State = ServiceState::Unstarted;
  bool Reconfig = false;  // The default interface is to be replaced before it gets another address.
  ChildProtocol<EFI_MANAGED_NETWORK_PROTOCOL> Mnp;
  UINT32 MaxPacketSize = 0;     // The largest payload without options that fits a frame.
  UINT32 OldMaxPacketSize = 0;  // The same while IPsec takes no share.
  Shared<LinkInterface> DefaultInterface;
  Shared<RoutingTable> DefaultRouteTable;
  ReassemblyTable Assemble;
  IgmpControl Igmp{*this};
  Config2Context Config2{*this};

 private:
  EFI_STATUS OpenLink();
  EFI_STATUS StartClocks();
  void TearDownIp4Service();
  Result<Shared<LinkInterface>> NewLinkInterface() const;
  LinkInterface* FindInterface(FunctionRef<bool(const LinkInterface&)> Fits) const;

  void TickIp4Service();
  void CheckMediaReconnect();
  void RestartAutoConfiguration();

  LIST_ENTRY mInterfaces;
  EFI_MANAGED_NETWORK_CONFIG_DATA mMnpConfigData{.ProtocolTypeFilter = kEtherTypeIp4,
                                                 .EnableUnicastReceive = TRUE,
                                                 .EnableMulticastReceive = TRUE,
                                                 .EnableBroadcastReceive = TRUE,
                                                 .FlushQueuesOnReset = TRUE};
  EFI_SIMPLE_NETWORK_MODE mSnpMode{};
  FrameReceiver mReceiver{*this};
  bool mMediaPresent = true;
  Event mTimer;
  Event mReconfigCheckTimer;
  Event mReconfigEvent;
  ConfigForm mForm{*this};
  InstalledProtocol mInstalledBinding;
  InstalledProtocol mInstalledConfig2;
};
