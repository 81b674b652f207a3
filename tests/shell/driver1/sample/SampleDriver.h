// A small driver with names, configuration and diagnostics, of which the sample bus and device drivers are made.
#pragma once

#include "lib/base/Text.h"
#include "uefi/protocol/DriverConfiguration.h"

// The hardware. The bus driver makes a child with a SamplePort for each port, and the device driver manages those.
struct SampleHub {
  static constexpr EFI_GUID Guid = "6F0C1B7E-52D4-4A39-8E61-B3A97D24C5F0"_guid;

  UINT32 Ports;
};
inline constexpr EFI_GUID kSamplePortGuid = "6F0C1B7F-52D4-4A39-8E61-B3A97D24C5F0"_guid;

// The test installs this to hear of each configuration and diagnostics call, and to choose its answer.
struct SampleWitness {
  static constexpr EFI_GUID Guid = "6F0C1B80-52D4-4A39-8E61-B3A97D24C5F0"_guid;

  virtual EFI_STATUS Hear(const CHAR8* Call, EFI_HANDLE Controller, EFI_HANDLE Child) = 0;

  EFI_DRIVER_CONFIGURATION_ACTION_REQUIRED Action = EfiDriverConfigurationActionNone;
};

struct SampleKind {
  EFI_GUID Consumes;
  bool SecondVersion;  // Of the three protocols that have two.
  UINT32 Version;
  const CHAR16* Name;
  const CHAR16* FrenchName;
};

EFI_STATUS InstallSampleDriver(const SampleKind& Kind);
