// Getting the default address, a router and DNS servers by DHCP. The address then stays; its lease is not renewed.
#pragma once

#include "lib/base/Event.h"
#include "lib/net/Driver.h"
#include "uefi/protocol/Dhcp4.h"

class Ip4ServiceContext;

class DhcpConfigurator : Pinned {
 public:
  explicit DhcpConfigurator(Ip4ServiceContext& Service) : mService(Service) {}

  // Without a DHCP service on the controller this is EFI_UNSUPPORTED, and is tried again when one appears.
  EFI_STATUS BeginDhcp4Configuration();
  void ReleaseDhcp4Child();

  // Gives up waiting for the service as well.
  void Close();

  EFI_HANDLE ChildHandle() const { return mDhcp4.Handle(); }

 private:
  EFI_STATUS StartExchange();
  void OnDhcp4Done();
  void OnDhcp4ServiceArrival();
  EFI_STATUS ApplyLease(const EFI_DHCP4_MODE_DATA& Lease);
  Result<ConstByteSpan> FindDnsServers(const EFI_DHCP4_PACKET* Reply) const;

  Ip4ServiceContext& mService;
  ChildProtocol<EFI_DHCP4_PROTOCOL> mDhcp4;
  Event mDhcp4Event;
  Event mDhcp4SbNotifyEvent;
};
