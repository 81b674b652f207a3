// The DHCPv4 client (UEFI 29.2).
#pragma once

#include "uefi/protocol/ServiceBinding.h"

struct EFI_DHCP4_PACKET_OPTION {
  UINT8 OpCode;
  UINT8 Length;
  UINT8 Data[1];
};

// As on the wire, so its numbers are in network byte order.
struct [[gnu::packed]] EFI_DHCP4_HEADER {
  UINT8 OpCode;
  UINT8 HwType;
  UINT8 HwAddrLen;
  UINT8 Hops;
  UINT32 Xid;
  UINT16 Seconds;
  UINT16 Reserved;
  EFI_IPv4_ADDRESS ClientAddr;
  EFI_IPv4_ADDRESS YourAddr;
  EFI_IPv4_ADDRESS ServerAddr;
  EFI_IPv4_ADDRESS GatewayAddr;
  UINT8 ClientHwAddr[16];
  CHAR8 ServerName[64];
  CHAR8 BootFileName[128];
};
static_assert(sizeof(EFI_DHCP4_HEADER) == 236);

struct [[gnu::packed]] EFI_DHCP4_PACKET {
  UINT32 Size;    // Of the whole buffer.
  UINT32 Length;  // Of the message in Dhcp4.
  struct [[gnu::packed]] {
    EFI_DHCP4_HEADER Header;
    UINT32 Magik;
    UINT8 Option[1];
  } Dhcp4;
};
static_assert(sizeof(EFI_DHCP4_PACKET) == 249);

enum EFI_DHCP4_STATE : UINT32 {
  Dhcp4Stopped,
  Dhcp4Init,
  Dhcp4Selecting,
  Dhcp4Requesting,
  Dhcp4Bound,
  Dhcp4Renewing,
  Dhcp4Rebinding,
  Dhcp4InitReboot,
  Dhcp4Rebooting,
};

enum EFI_DHCP4_EVENT : UINT32 {
  Dhcp4SendDiscover = 1,
  Dhcp4RcvdOffer,
  Dhcp4SelectOffer,
  Dhcp4SendRequest,
  Dhcp4RcvdAck,
  Dhcp4RcvdNak,
  Dhcp4SendDecline,
  Dhcp4BoundCompleted,
  Dhcp4EnterRenewing,
  Dhcp4EnterRebinding,
  Dhcp4AddressLost,
  Dhcp4Fail,
};

struct EFI_DHCP4_PROTOCOL;
struct EFI_DHCP4_TRANSMIT_RECEIVE_TOKEN;

using EFI_DHCP4_CALLBACK = EFI_STATUS (*)(EFI_DHCP4_PROTOCOL* This, void* Context, EFI_DHCP4_STATE CurrentState,
                                          EFI_DHCP4_EVENT Dhcp4Event, const EFI_DHCP4_PACKET* Packet,
                                          EFI_DHCP4_PACKET** NewPacket);

struct EFI_DHCP4_CONFIG_DATA {
  UINT32 DiscoverTryCount;
  const UINT32* DiscoverTimeout;
  UINT32 RequestTryCount;
  const UINT32* RequestTimeout;
  EFI_IPv4_ADDRESS ClientAddress;
  EFI_DHCP4_CALLBACK Dhcp4Callback;
  void* CallbackContext;
  UINT32 OptionCount;
  const EFI_DHCP4_PACKET_OPTION* const* OptionList;
};
static_assert(sizeof(EFI_DHCP4_CONFIG_DATA) == 72);

struct EFI_DHCP4_MODE_DATA {
  EFI_DHCP4_STATE State;
  EFI_DHCP4_CONFIG_DATA ConfigData;
  EFI_IPv4_ADDRESS ClientAddress;
  EFI_MAC_ADDRESS ClientMacAddress;
  EFI_IPv4_ADDRESS ServerAddress;
  EFI_IPv4_ADDRESS RouterAddress;
  EFI_IPv4_ADDRESS SubnetMask;
  UINT32 LeaseTime;
  const EFI_DHCP4_PACKET* ReplyPacket;
};
static_assert(sizeof(EFI_DHCP4_MODE_DATA) == 144);

struct EFI_DHCP4_PROTOCOL {
  static constexpr EFI_GUID Guid = "8A219718-4EF5-4761-91C8-C0F04BDA9E56"_guid;
  static constexpr EFI_GUID ServiceBindingGuid = "9D9A39D8-BD42-4A73-A4D5-8EE94BE11380"_guid;

  EFI_STATUS (*GetModeData)(EFI_DHCP4_PROTOCOL* This, EFI_DHCP4_MODE_DATA* Dhcp4ModeData);
  EFI_STATUS (*Configure)(EFI_DHCP4_PROTOCOL* This, const EFI_DHCP4_CONFIG_DATA* Dhcp4CfgData);
  EFI_STATUS (*Start)(EFI_DHCP4_PROTOCOL* This, EFI_EVENT CompletionEvent);
  EFI_STATUS (*RenewRebind)(EFI_DHCP4_PROTOCOL* This, BOOLEAN RebindRequest, EFI_EVENT CompletionEvent);
  EFI_STATUS (*Release)(EFI_DHCP4_PROTOCOL* This);
  EFI_STATUS (*Stop)(EFI_DHCP4_PROTOCOL* This);
  EFI_STATUS (*Build)(EFI_DHCP4_PROTOCOL* This, const EFI_DHCP4_PACKET* SeedPacket, UINT32 DeleteCount,
                      const UINT8* DeleteList, UINT32 AppendCount, const EFI_DHCP4_PACKET_OPTION* const* AppendList,
                      EFI_DHCP4_PACKET** NewPacket);
  EFI_STATUS (*TransmitReceive)(EFI_DHCP4_PROTOCOL* This, EFI_DHCP4_TRANSMIT_RECEIVE_TOKEN* Token);
  EFI_STATUS (*Parse)(EFI_DHCP4_PROTOCOL* This, const EFI_DHCP4_PACKET* Packet, UINT32* OptionCount,
                      const EFI_DHCP4_PACKET_OPTION** PacketOptionList);
};
static_assert(sizeof(EFI_DHCP4_PROTOCOL) == 72);

using EFI_DHCP4_SERVICE_BINDING_PROTOCOL = ServiceBindingOf<EFI_DHCP4_PROTOCOL>;
