// Sending and receiving IPv6 datagrams (UEFI 28.6).
#pragma once

#include "uefi/protocol/ManagedNetwork.h"

struct EFI_IP6_CONFIG_DATA {
  UINT8 DefaultProtocol;
  BOOLEAN AcceptAnyProtocol;
  BOOLEAN AcceptIcmpErrors;
  BOOLEAN AcceptPromiscuous;
  EFI_IPv6_ADDRESS DestinationAddress;
  EFI_IPv6_ADDRESS StationAddress;
  UINT8 TrafficClass;
  UINT8 HopLimit;
  UINT32 FlowLabel;
  UINT32 ReceiveTimeout;
  UINT32 TransmitTimeout;
};
static_assert(sizeof(EFI_IP6_CONFIG_DATA) == 52);

struct EFI_IP6_ADDRESS_INFO {
  EFI_IPv6_ADDRESS Address;
  UINT8 PrefixLength;
};
static_assert(sizeof(EFI_IP6_ADDRESS_INFO) == 17);

struct EFI_IP6_ROUTE_TABLE {
  EFI_IPv6_ADDRESS Gateway;
  EFI_IPv6_ADDRESS Destination;
  UINT8 PrefixLength;
};
static_assert(sizeof(EFI_IP6_ROUTE_TABLE) == 33);

enum EFI_IP6_NEIGHBOR_STATE : UINT32 {
  EfiNeighborInComplete,
  EfiNeighborReachable,
  EfiNeighborStale,
  EfiNeighborDelay,
  EfiNeighborProbe,
};

struct EFI_IP6_NEIGHBOR_CACHE {
  EFI_IPv6_ADDRESS Neighbor;
  EFI_MAC_ADDRESS LinkAddress;
  EFI_IP6_NEIGHBOR_STATE State;
};
static_assert(sizeof(EFI_IP6_NEIGHBOR_CACHE) == 52);

struct EFI_IP6_ICMP_TYPE {
  UINT8 Type;
  UINT8 Code;
};

struct EFI_IP6_MODE_DATA {
  BOOLEAN IsStarted;
  UINT32 MaxPacketSize;
  EFI_IP6_CONFIG_DATA ConfigData;
  BOOLEAN IsConfigured;
  UINT32 AddressCount;
  EFI_IP6_ADDRESS_INFO* AddressList;
  UINT32 GroupCount;
  EFI_IPv6_ADDRESS* GroupTable;
  UINT32 RouteCount;
  EFI_IP6_ROUTE_TABLE* RouteTable;
  UINT32 NeighborCount;
  EFI_IP6_NEIGHBOR_CACHE* NeighborCache;
  UINT32 PrefixCount;
  EFI_IP6_ADDRESS_INFO* PrefixTable;
  UINT32 IcmpTypeCount;
  EFI_IP6_ICMP_TYPE* IcmpTypeList;
};
static_assert(sizeof(EFI_IP6_MODE_DATA) == 160);

// As on the wire: version, traffic class and flow label share the first four bytes, and the length is in network
// byte order.
struct [[gnu::packed]] EFI_IP6_HEADER {
  UINT8 VersionAndClass;
  UINT8 ClassAndFlow;
  UINT16 FlowLabel;
  UINT16 PayloadLength;
  UINT8 NextHeader;
  UINT8 HopLimit;
  EFI_IPv6_ADDRESS SourceAddress;
  EFI_IPv6_ADDRESS DestinationAddress;
};
static_assert(sizeof(EFI_IP6_HEADER) == 40);

using EFI_IP6_FRAGMENT_DATA = EFI_NETWORK_FRAGMENT_DATA;

struct EFI_IP6_RECEIVE_DATA {
  EFI_TIME TimeStamp;
  EFI_EVENT RecycleSignal;
  UINT32 HeaderLength;
  EFI_IP6_HEADER* Header;
  UINT32 DataLength;
  UINT32 FragmentCount;
  EFI_IP6_FRAGMENT_DATA FragmentTable[1];
};
static_assert(sizeof(EFI_IP6_RECEIVE_DATA) == 64);

struct EFI_IP6_OVERRIDE_DATA {
  UINT8 Protocol;
  UINT8 HopLimit;
  UINT32 FlowLabel;
};
static_assert(sizeof(EFI_IP6_OVERRIDE_DATA) == 8);

struct EFI_IP6_TRANSMIT_DATA {
  EFI_IPv6_ADDRESS DestinationAddress;
  const EFI_IP6_OVERRIDE_DATA* OverrideData;
  UINT32 ExtHdrsLength;
  const void* ExtHdrs;
  UINT8 NextHeader;
  UINT32 DataLength;
  UINT32 FragmentCount;
  EFI_IP6_FRAGMENT_DATA FragmentTable[1];
};
static_assert(sizeof(EFI_IP6_TRANSMIT_DATA) == 72);

struct EFI_IP6_COMPLETION_TOKEN {
  EFI_EVENT Event;
  EFI_STATUS Status;
  union {
    EFI_IP6_RECEIVE_DATA* RxData;
    EFI_IP6_TRANSMIT_DATA* TxData;
  } Packet;
};
static_assert(sizeof(EFI_IP6_COMPLETION_TOKEN) == 24);

struct EFI_IP6_PROTOCOL {
  static constexpr EFI_GUID Guid = "2C8759D5-5C2D-66EF-925F-B66C101957E2"_guid;
  static constexpr EFI_GUID ServiceBindingGuid = "EC835DD3-FE0F-617B-A621-B350C3E13388"_guid;

  EFI_STATUS (*GetModeData)(EFI_IP6_PROTOCOL* This, EFI_IP6_MODE_DATA* Ip6ModeData,
                            EFI_MANAGED_NETWORK_CONFIG_DATA* MnpConfigData, EFI_SIMPLE_NETWORK_MODE* SnpModeData);
  EFI_STATUS (*Configure)(EFI_IP6_PROTOCOL* This, const EFI_IP6_CONFIG_DATA* Ip6ConfigData);
  EFI_STATUS (*Groups)(EFI_IP6_PROTOCOL* This, BOOLEAN JoinFlag, const EFI_IPv6_ADDRESS* GroupAddress);
  EFI_STATUS (*Routes)(EFI_IP6_PROTOCOL* This, BOOLEAN DeleteRoute, const EFI_IPv6_ADDRESS* Destination,
                       UINT8 PrefixLength, const EFI_IPv6_ADDRESS* GatewayAddress);
  EFI_STATUS (*Neighbors)(EFI_IP6_PROTOCOL* This, BOOLEAN DeleteFlag, const EFI_IPv6_ADDRESS* TargetIp6Address,
                          const EFI_MAC_ADDRESS* TargetLinkAddress, UINT32 Timeout, BOOLEAN Override);
  EFI_STATUS (*Transmit)(EFI_IP6_PROTOCOL* This, EFI_IP6_COMPLETION_TOKEN* Token);
  EFI_STATUS (*Receive)(EFI_IP6_PROTOCOL* This, EFI_IP6_COMPLETION_TOKEN* Token);
  EFI_STATUS (*Cancel)(EFI_IP6_PROTOCOL* This, EFI_IP6_COMPLETION_TOKEN* Token);
  EFI_STATUS (*Poll)(EFI_IP6_PROTOCOL* This);
};
static_assert(sizeof(EFI_IP6_PROTOCOL) == 72);

using EFI_IP6_SERVICE_BINDING_PROTOCOL = ServiceBindingOf<EFI_IP6_PROTOCOL>;
