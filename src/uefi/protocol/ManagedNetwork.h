// Asynchronous frame I/O on an adapter that many users share (UEFI 25.1).
#pragma once

#include "uefi/protocol/NetworkFragment.h"
#include "uefi/protocol/ServiceBinding.h"
#include "uefi/protocol/SimpleNetwork.h"

struct EFI_MANAGED_NETWORK_CONFIG_DATA {
  UINT32 ReceivedQueueTimeoutValue;
  UINT32 TransmitQueueTimeoutValue;
  UINT16 ProtocolTypeFilter;
  BOOLEAN EnableUnicastReceive;
  BOOLEAN EnableMulticastReceive;
  BOOLEAN EnableBroadcastReceive;
  BOOLEAN EnablePromiscuousReceive;
  BOOLEAN FlushQueuesOnReset;
  BOOLEAN EnableReceiveTimestamps;
  BOOLEAN DisableBackgroundPolling;
};
static_assert(sizeof(EFI_MANAGED_NETWORK_CONFIG_DATA) == 20);

struct EFI_MANAGED_NETWORK_RECEIVE_DATA {
  EFI_TIME Timestamp;
  EFI_EVENT RecycleEvent;
  UINT32 PacketLength;
  UINT32 HeaderLength;
  UINT32 AddressLength;
  UINT32 DataLength;
  BOOLEAN BroadcastFlag;
  BOOLEAN MulticastFlag;
  BOOLEAN PromiscuousFlag;
  UINT16 ProtocolType;
  void* DestinationAddress;
  void* SourceAddress;
  void* MediaHeader;
  void* PacketData;
};
static_assert(sizeof(EFI_MANAGED_NETWORK_RECEIVE_DATA) == 80);

using EFI_MANAGED_NETWORK_FRAGMENT_DATA = EFI_NETWORK_FRAGMENT_DATA;

struct EFI_MANAGED_NETWORK_TRANSMIT_DATA {
  const EFI_MAC_ADDRESS* DestinationAddress;
  const EFI_MAC_ADDRESS* SourceAddress;
  UINT16 ProtocolType;
  UINT32 DataLength;
  UINT16 HeaderLength;
  UINT16 FragmentCount;
  EFI_MANAGED_NETWORK_FRAGMENT_DATA FragmentTable[1];
};
static_assert(sizeof(EFI_MANAGED_NETWORK_TRANSMIT_DATA) == 48);

struct EFI_MANAGED_NETWORK_COMPLETION_TOKEN {
  EFI_EVENT Event;
  EFI_STATUS Status;
  union {
    EFI_MANAGED_NETWORK_RECEIVE_DATA* RxData;
    EFI_MANAGED_NETWORK_TRANSMIT_DATA* TxData;
  } Packet;
};
static_assert(sizeof(EFI_MANAGED_NETWORK_COMPLETION_TOKEN) == 24);

struct EFI_MANAGED_NETWORK_PROTOCOL {
  static constexpr EFI_GUID Guid = "7AB33A91-ACE5-4326-B572-E7EE33D39F16"_guid;
  static constexpr EFI_GUID ServiceBindingGuid = "F36FF770-A7E1-42CF-9ED2-56F0F271F44C"_guid;

  EFI_STATUS (*GetModeData)(EFI_MANAGED_NETWORK_PROTOCOL* This, EFI_MANAGED_NETWORK_CONFIG_DATA* MnpConfigData,
                            EFI_SIMPLE_NETWORK_MODE* SnpModeData);
  EFI_STATUS (*Configure)(EFI_MANAGED_NETWORK_PROTOCOL* This, const EFI_MANAGED_NETWORK_CONFIG_DATA* MnpConfigData);
  EFI_STATUS (*McastIpToMac)(EFI_MANAGED_NETWORK_PROTOCOL* This, BOOLEAN Ipv6Flag, const EFI_IP_ADDRESS* IpAddress,
                             EFI_MAC_ADDRESS* MacAddress);
  EFI_STATUS (*Groups)(EFI_MANAGED_NETWORK_PROTOCOL* This, BOOLEAN JoinFlag, const EFI_MAC_ADDRESS* MacAddress);
  EFI_STATUS (*Transmit)(EFI_MANAGED_NETWORK_PROTOCOL* This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* Token);
  EFI_STATUS (*Receive)(EFI_MANAGED_NETWORK_PROTOCOL* This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* Token);
  EFI_STATUS (*Cancel)(EFI_MANAGED_NETWORK_PROTOCOL* This, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* Token);
  EFI_STATUS (*Poll)(EFI_MANAGED_NETWORK_PROTOCOL* This);
};
static_assert(sizeof(EFI_MANAGED_NETWORK_PROTOCOL) == 64);

using EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL = ServiceBindingOf<EFI_MANAGED_NETWORK_PROTOCOL>;
