// A network adapter that sends and receives frames for one user (UEFI 24.1).
#pragma once

#include "uefi/Status.h"

inline constexpr UINT64 EFI_SIMPLE_NETWORK_PROTOCOL_REVISION = 0x0001'0000;

enum EFI_SIMPLE_NETWORK_STATE : UINT32 {
  EfiSimpleNetworkStopped,
  EfiSimpleNetworkStarted,
  EfiSimpleNetworkInitialized,
  EfiSimpleNetworkMaxState,
};

inline constexpr UINT32 EFI_SIMPLE_NETWORK_RECEIVE_UNICAST = 0x01;
inline constexpr UINT32 EFI_SIMPLE_NETWORK_RECEIVE_MULTICAST = 0x02;
inline constexpr UINT32 EFI_SIMPLE_NETWORK_RECEIVE_BROADCAST = 0x04;
inline constexpr UINT32 EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS = 0x08;
inline constexpr UINT32 EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS_MULTICAST = 0x10;

inline constexpr UINT32 EFI_SIMPLE_NETWORK_RECEIVE_INTERRUPT = 0x01;
inline constexpr UINT32 EFI_SIMPLE_NETWORK_TRANSMIT_INTERRUPT = 0x02;

inline constexpr UINTN MAX_MCAST_FILTER_CNT = 16;

struct EFI_SIMPLE_NETWORK_MODE {
  EFI_SIMPLE_NETWORK_STATE State;
  UINT32 HwAddressSize;
  UINT32 MediaHeaderSize;
  UINT32 MaxPacketSize;
  UINT32 NvRamSize;
  UINT32 NvRamAccessSize;
  UINT32 ReceiveFilterMask;
  UINT32 ReceiveFilterSetting;
  UINT32 MaxMCastFilterCount;
  UINT32 MCastFilterCount;
  EFI_MAC_ADDRESS MCastFilter[MAX_MCAST_FILTER_CNT];
  EFI_MAC_ADDRESS CurrentAddress;
  EFI_MAC_ADDRESS BroadcastAddress;
  EFI_MAC_ADDRESS PermanentAddress;
  UINT8 IfType;
  BOOLEAN MacAddressChangeable;
  BOOLEAN MultipleTxSupported;
  BOOLEAN MediaPresentSupported;
  BOOLEAN MediaPresent;
};
static_assert(sizeof(EFI_SIMPLE_NETWORK_MODE) == 656);

struct EFI_NETWORK_STATISTICS;

struct EFI_SIMPLE_NETWORK_PROTOCOL {
  static constexpr EFI_GUID Guid = "A19832B9-AC25-11D3-9A2D-0090273FC14D"_guid;

  UINT64 Revision;
  EFI_STATUS (*Start)(EFI_SIMPLE_NETWORK_PROTOCOL* This);
  EFI_STATUS (*Stop)(EFI_SIMPLE_NETWORK_PROTOCOL* This);
  EFI_STATUS (*Initialize)(EFI_SIMPLE_NETWORK_PROTOCOL* This, UINTN ExtraRxBufferSize, UINTN ExtraTxBufferSize);
  EFI_STATUS (*Reset)(EFI_SIMPLE_NETWORK_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS (*Shutdown)(EFI_SIMPLE_NETWORK_PROTOCOL* This);
  EFI_STATUS (*ReceiveFilters)(EFI_SIMPLE_NETWORK_PROTOCOL* This, UINT32 Enable, UINT32 Disable,
                               BOOLEAN ResetMCastFilter, UINTN MCastFilterCnt, const EFI_MAC_ADDRESS* MCastFilter);
  EFI_STATUS (*StationAddress)(EFI_SIMPLE_NETWORK_PROTOCOL* This, BOOLEAN Reset, const EFI_MAC_ADDRESS* New);
  EFI_STATUS (*Statistics)(EFI_SIMPLE_NETWORK_PROTOCOL* This, BOOLEAN Reset, UINTN* StatisticsSize,
                           EFI_NETWORK_STATISTICS* StatisticsTable);
  EFI_STATUS (*MCastIpToMac)(EFI_SIMPLE_NETWORK_PROTOCOL* This, BOOLEAN IPv6, const EFI_IP_ADDRESS* IP,
                             EFI_MAC_ADDRESS* MAC);
  EFI_STATUS (*NvData)(EFI_SIMPLE_NETWORK_PROTOCOL* This, BOOLEAN ReadWrite, UINTN Offset, UINTN BufferSize,
                       void* Buffer);
  EFI_STATUS (*GetStatus)(EFI_SIMPLE_NETWORK_PROTOCOL* This, UINT32* InterruptStatus, void** TxBuf);
  EFI_STATUS (*Transmit)(EFI_SIMPLE_NETWORK_PROTOCOL* This, UINTN HeaderSize, UINTN BufferSize, void* Buffer,
                         const EFI_MAC_ADDRESS* SrcAddr, const EFI_MAC_ADDRESS* DestAddr, const UINT16* Protocol);
  EFI_STATUS (*Receive)(EFI_SIMPLE_NETWORK_PROTOCOL* This, UINTN* HeaderSize, UINTN* BufferSize, void* Buffer,
                        EFI_MAC_ADDRESS* SrcAddr, EFI_MAC_ADDRESS* DestAddr, UINT16* Protocol);
  EFI_EVENT WaitForPacket;
  EFI_SIMPLE_NETWORK_MODE* Mode;
};
static_assert(sizeof(EFI_SIMPLE_NETWORK_PROTOCOL) == 128);
