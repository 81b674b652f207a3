// Random numbers from the host's kernel.
#pragma once

#include "platform/host/Device.h"
#include "uefi/protocol/Rng.h"

class RandomSource : public Device, public EFI_RNG_PROTOCOL {
 public:
  RandomSource();

  EFI_STATUS Attach(EFI_SYSTEM_TABLE& System) override;
};
