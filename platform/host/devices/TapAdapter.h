// An adapter plugged into a Linux tap device.
#pragma once

#include <string>

#include "platform/host/Descriptor.h"
#include "platform/host/devices/NetworkAdapter.h"

class TapAdapter final : public NetworkAdapter {
 public:
  // The tap device must exist already.
  TapAdapter(const std::string& Name, unsigned Index);

 private:
  void Put(std::span<const UINT8> Bytes) override;
  bool Fetch(Frame& Into) override;
  void AddCarrierDescriptors(std::vector<pollfd>& Descriptors) override;

  bool Read();
  void NextSegment(Frame& Into);

  Descriptor mDevice;
  // Always readable: it wakes a sleeping machine while segments of a burst are still to be handed out.
  Descriptor mBurstPending;
  // What the kernel handed over last: a frame, or a burst of TCP segments sent as one, cut up as a card would.
  std::vector<UINT8> mBurst;
  size_t mBurstLength = 0;
  size_t mIpAt = 0;           // Behind the Ethernet header and any VLAN tag.
  size_t mHeadersLength = 0;  // Ethernet, IPv4 and TCP, repeated in front of each segment.
  size_t mSegmentSize = 0;
  size_t mNextOffset = 0;  // Of the next segment's data in mBurst; mBurstLength when none is left.
  UINT16 mNextIdentification = 0;
};
