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
  bool Fetch(Frame& Into) override;
  void AddCarrierDescriptors(std::vector<pollfd>& Descriptors) override;

  int mDescriptor = -1;
};
