// An adapter plugged into a Linux tap device.
#pragma once

#include <string>

#include "platform/host/devices/NetworkAdapter.h"

class TapAdapter final : public NetworkAdapter {
 public:
  // The tap device must exist already.
  TapAdapter(const std::string& Name, unsigned Index);
  ~TapAdapter() override;

 private:
  void Put(std::span<const UINT8> Bytes) override;
  std::optional<Frame> Fetch() override;
  void AddCarrierDescriptors(std::vector<pollfd>& Descriptors) override;

  int mDescriptor = -1;
  // One byte more than is allowed, so that an oversized frame is seen as such and not cut to fit.
  std::vector<UINT8> mBytes;
};
