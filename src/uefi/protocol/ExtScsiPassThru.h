// Sends SCSI commands to the devices of one channel (UEFI 15.7).
#pragma once

#include "uefi/Status.h"

inline constexpr UINTN TARGET_MAX_BYTES = 16;

inline constexpr UINT32 EFI_EXT_SCSI_PASS_THRU_ATTRIBUTES_PHYSICAL = 1;
inline constexpr UINT32 EFI_EXT_SCSI_PASS_THRU_ATTRIBUTES_LOGICAL = 2;

inline constexpr UINT8 EFI_EXT_SCSI_DATA_DIRECTION_READ = 0;
inline constexpr UINT8 EFI_EXT_SCSI_DATA_DIRECTION_WRITE = 1;
inline constexpr UINT8 EFI_EXT_SCSI_DATA_DIRECTION_BIDIRECTIONAL = 2;

inline constexpr UINT8 EFI_EXT_SCSI_STATUS_HOST_ADAPTER_OK = 0;

inline constexpr UINT8 EFI_EXT_SCSI_STATUS_TARGET_GOOD = 0;
inline constexpr UINT8 EFI_EXT_SCSI_STATUS_TARGET_CHECK_CONDITION = 2;
inline constexpr UINT8 EFI_EXT_SCSI_STATUS_TARGET_BUSY = 8;

struct EFI_EXT_SCSI_PASS_THRU_MODE {
  UINT32 AdapterId;
  UINT32 Attributes;
  UINT32 IoAlign;
};
static_assert(sizeof(EFI_EXT_SCSI_PASS_THRU_MODE) == 12);

struct EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET {
  UINT64 Timeout;  // In 100 ns; 0 waits for ever.
  void* InDataBuffer;
  const void* OutDataBuffer;
  void* SenseData;
  const void* Cdb;
  UINT32 InTransferLength;
  UINT32 OutTransferLength;
  UINT8 CdbLength;
  UINT8 DataDirection;
  UINT8 HostAdapterStatus;
  UINT8 TargetStatus;
  UINT8 SenseDataLength;
};
static_assert(sizeof(EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET) == 56);

// A target is TARGET_MAX_BYTES bytes; an enumeration starts with all of them 0xFF. A Lun is the eight bytes that the
// transport sends, in memory order.
struct EFI_EXT_SCSI_PASS_THRU_PROTOCOL {
  static constexpr EFI_GUID Guid = "143B7632-B81B-4CB7-ABD3-B625A5B9BFFE"_guid;

  const EFI_EXT_SCSI_PASS_THRU_MODE* Mode;
  EFI_STATUS (*PassThru)(EFI_EXT_SCSI_PASS_THRU_PROTOCOL* This, const UINT8* Target, UINT64 Lun,
                         EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET* Packet, EFI_EVENT Event);
  EFI_STATUS (*GetNextTargetLun)(EFI_EXT_SCSI_PASS_THRU_PROTOCOL* This, UINT8** Target, UINT64* Lun);
  // Makes one node in the pool, with no end node behind it.
  EFI_STATUS (*BuildDevicePath)(EFI_EXT_SCSI_PASS_THRU_PROTOCOL* This, const UINT8* Target, UINT64 Lun,
                                EFI_DEVICE_PATH_PROTOCOL** DevicePath);
  EFI_STATUS (*GetTargetLun)(EFI_EXT_SCSI_PASS_THRU_PROTOCOL* This, const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                             UINT8** Target, UINT64* Lun);
  EFI_STATUS (*ResetChannel)(EFI_EXT_SCSI_PASS_THRU_PROTOCOL* This);
  EFI_STATUS (*ResetTargetLun)(EFI_EXT_SCSI_PASS_THRU_PROTOCOL* This, const UINT8* Target, UINT64 Lun);
  EFI_STATUS (*GetNextTarget)(EFI_EXT_SCSI_PASS_THRU_PROTOCOL* This, UINT8** Target);
};
static_assert(sizeof(EFI_EXT_SCSI_PASS_THRU_PROTOCOL) == 64);
