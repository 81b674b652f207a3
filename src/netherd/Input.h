// The way in: from a frame of the managed network to a whole datagram for ICMP, IGMP or the children.
#pragma once

#include "lib/base/Event.h"
#include "netherd/Datagram.h"
#include "uefi/protocol/ManagedNetwork.h"

class Ip4ServiceContext;

// The one receive request that a service keeps with the managed network, for all of its addresses.
class FrameReceiver : Pinned {
 public:
  explicit FrameReceiver(Ip4ServiceContext& Service) : mService(Service) {}

  // Does nothing while a request is out.
  EFI_STATUS ArmFrameReceive();

  // The request ends in a deferred call, which must run before the receiver goes.
  void StopFrameReceive();

 private:
  void HandleReceivedFrame();

  Ip4ServiceContext& mService;
  Event mOnReceived;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN mToken{};
  bool mIsArmed = false;
};
