// Unicode collation for English: the letters of Latin-1 have two cases, and every other character has one.
#pragma once

#include "platform/host/Device.h"

CHAR16 ToUpperCase(CHAR16 Character);

class Collation final : public Device {
 public:
  EFI_STATUS Attach(EFI_SYSTEM_TABLE& System) override;
};
