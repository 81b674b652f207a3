// The multicast groups that an interface is in, and telling routers about them: IGMP versions 1 and 2 (RFC 2236).
#pragma once

#include "lib/base/Vector.h"
#include "netherd/Datagram.h"

class Ip4ServiceContext;

struct MulticastGroupRecord {
  UINT32 Address;
  UINT32 RefCnt;
  UINT32 DelayTime;  // Seconds until the pending report; 0 for none.
  bool ReportByUs;   // Ours was the last report heard, so it is for us to say when we leave.
  EFI_MAC_ADDRESS Mac;
};

class IgmpControl {
 public:
  explicit IgmpControl(Ip4ServiceContext& Service) : mService(Service) {}

  // Every host is in this group from the start, without saying so.
  EFI_STATUS JoinAllSystems();

  // For one child. The interface is in a group for as long as any is.
  EFI_STATUS Join(UINT32 Group);
  EFI_STATUS Leave(UINT32 Group);

  MulticastGroupRecord* LookupIgmpGroup(UINT32 Address);

  EFI_STATUS HandleIgmp(const PacketBuffer& Packet);

  // Once a second.
  void Tick();

 private:
  EFI_STATUS AddGroup(MulticastGroupRecord Record);
  void HandleQuery(UINT32 Group, UINT8 MaxResponseTime);
  EFI_STATUS EmitIgmpMessage(UINT32 Dst, UINT8 Type, UINT32 Group);
  EFI_STATUS EmitMembershipReport(UINT32 Group);

  Ip4ServiceContext& mService;
  UINT32 mIgmpv1QuerySeen = 0;           // Seconds for which a version 1 querier is still taken to be there.
  Vector<MulticastGroupRecord> mGroups;  // The newest first.
};
