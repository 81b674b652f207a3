// What a disk says about itself, in the terms of its bus (PI volume 5).
#pragma once

#include "uefi/Status.h"

inline constexpr EFI_GUID EFI_DISK_INFO_IDE_INTERFACE_GUID = "5E948FE3-26D3-42B5-AF17-610287188DEC"_guid;
inline constexpr EFI_GUID EFI_DISK_INFO_AHCI_INTERFACE_GUID = "9E498932-4ABC-45AF-A34D-0247787BE7C6"_guid;
inline constexpr EFI_GUID EFI_DISK_INFO_SCSI_INTERFACE_GUID = "08F74BAA-EA36-41D9-9521-21A70F8780BC"_guid;
inline constexpr EFI_GUID EFI_DISK_INFO_SD_MMC_INTERFACE_GUID = "8DEEC992-D39C-4A5C-AB6B-986E14242B9D"_guid;

struct EFI_DISK_INFO_PROTOCOL {
  static constexpr EFI_GUID Guid = "D432A67F-14DC-484B-B3BB-3F0291849327"_guid;

  EFI_GUID Interface;
  EFI_STATUS (*Inquiry)(EFI_DISK_INFO_PROTOCOL* This, void* InquiryData, UINT32* InquiryDataSize);
  EFI_STATUS (*Identify)(EFI_DISK_INFO_PROTOCOL* This, void* IdentifyData, UINT32* IdentifyDataSize);
  EFI_STATUS (*SenseData)(EFI_DISK_INFO_PROTOCOL* This, void* SenseData, UINT32* SenseDataSize, UINT8* SenseDataNumber);
  EFI_STATUS (*WhichIde)(EFI_DISK_INFO_PROTOCOL* This, UINT32* IdeChannel, UINT32* IdeDevice);
};
static_assert(sizeof(EFI_DISK_INFO_PROTOCOL) == 48);
