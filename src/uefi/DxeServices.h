// The DXE services table (PI volume 2), which is found among the configuration tables.
#pragma once

#include "uefi/Status.h"
#include "uefi/TableHeader.h"

inline constexpr UINT64 DXE_SERVICES_SIGNATURE = 0x5652'4553'5F45'5844;
inline constexpr UINT32 DXE_SERVICES_REVISION = 1 << 16 | 70;

struct DXE_SERVICES {
  static constexpr EFI_GUID Guid = "05AD34BA-6F02-4214-952E-4DA0398E2BB9"_guid;

  // No image calls these, so their parameters are not spelled out.
  using OtherService = EFI_STATUS (*)();

  EFI_TABLE_HEADER Hdr;
  OtherService SpaceServices[13];  // AddMemorySpace to GetIoSpaceMap.
  EFI_STATUS (*Dispatch)();        // EFI_NOT_FOUND when there was no driver left to start.
  OtherService LaterServices[4];   // Schedule, Trust, ProcessFirmwareVolume, SetMemorySpaceCapabilities.
};
static_assert(sizeof(DXE_SERVICES) == 168 && offsetof(DXE_SERVICES, Dispatch) == 128);
