// The IPv4 configuration protocol of one interface: its five items, and what setting each does to the service.
#pragma once

#include "lib/base/Text.h"
#include "lib/net/KeyValueMap.h"
#include "netherd/Dhcp.h"
#include "uefi/protocol/Ip4Config2.h"

constexpr bool IsUsableDnsServer(const EFI_IPv4_ADDRESS& Server) {
  return Server != EFI_IPv4_ADDRESS{} && Server != EFI_IPv4_ADDRESS{0xFF, 0xFF, 0xFF, 0xFF};
}

class Config2Context : public EFI_IP4_CONFIG2_PROTOCOL, Pinned {
 public:
  using DataType = EFI_IP4_CONFIG2_DATA_TYPE;

  // Takes the lowest interface number that is free.
  explicit Config2Context(Ip4ServiceContext& Service);
  ~Config2Context() { PlatListRemove(Link); }

  static bool AnyExists();

  // Reads the stored items, which take effect only when they are replayed.
  EFI_STATUS Open(const EFI_SIMPLE_NETWORK_MODE& Mode);
  void ReplayStoredItems();

  const Text& MacString() const { return mMacString; }
  bool UsesDhcp() const { return mPolicy == Ip4Config2PolicyDhcp; }

  // For a child that needs the default address: where none has been set, DHCP is asked for one.
  EFI_STATUS RequestDefaultAddress();

  // EFI_ABORTED when it has those servers already.
  EFI_STATUS StoreDnsServerList(ConstByteSpan Data);

  LIST_ENTRY Link;
  DhcpConfigurator Dhcp;

 private:
  struct Config2Item {
    void Hold(Buffer New);
    void Clear() { Hold({}); }
    void Notify() const;

    EFI_STATUS Status = EFI_NOT_FOUND;
    Buffer Data;  // The first two items are members of the context instead.
    KeyValueMap<EFI_EVENT> NotifyEvents;
  };

  EFI_STATUS Ip4SetData(DataType Type, UINTN Size, const void* Data);
  EFI_STATUS Ip4GetData(DataType Type, UINTN* Size, void* Data);
  EFI_STATUS Ip4RegisterDataNotify(DataType Type, EFI_EVENT Event);
  EFI_STATUS Ip4UnregisterDataNotify(DataType Type, EFI_EVENT Event);

  ConstByteSpan DataOf(DataType Type) const;
  EFI_STATUS Store() const;
  EFI_STATUS ReadInterfaceInfoItem(UINTN& Size, void* Data) const;

  // These answer EFI_ABORTED when there is nothing to change. No data clears an item.
  EFI_STATUS Apply(DataType Type, ConstByteSpan Data);
  EFI_STATUS ApplyPolicyItem(ConstByteSpan Data);
  EFI_STATUS ApplyManualAddressItem(ConstByteSpan Data);
  EFI_STATUS ApplyGatewayItem(ConstByteSpan Data);
  EFI_STATUS ApplyDnsServerItem(ConstByteSpan Data);

  Ip4ServiceContext& mService;
  UINT16 mIfIndex = 0;
  Text mMacString;
  EFI_IP4_CONFIG2_INTERFACE_INFO mInterfaceInfo{};
  EFI_IP4_CONFIG2_POLICY mPolicy = Ip4Config2PolicyStatic;
  Config2Item mDataItem[Ip4Config2DataTypeMaximum];
};
