// One consumer's instance of the IPv4 protocol. Child.cpp configures it, ChildTransmit.cpp and ChildReceive.cpp move
// its datagrams.
#pragma once

#include "lib/net/KeyValueMap.h"
#include "lib/net/ServiceBinding.h"
#include "netherd/Output.h"
#include "netherd/RoutingTable.h"

struct PendingTransmit;

class Ip4ChildContext : public ServiceChild<EFI_IP4_PROTOCOL> {
 public:
  using Token = EFI_IP4_COMPLETION_TOKEN;

  explicit Ip4ChildContext(Ip4ServiceContext& Service);

  // The two hooks of ServiceChild.
  void BeforeUninstall() { mArpTie = {}; }
  EFI_STATUS TearDown();

  // Makes it a child of its interface's ARP instance, if there is one, so that it is stopped with that.
  EFI_STATUS TieToArp();

  bool IsRaw() const { return mConfigData.RawData; }
  bool IsPromiscuous() const { return mIsConfigured && mConfigData.AcceptPromiscuous; }

  // Queues a view of a datagram that passes the child's filters; any other is EFI_NOT_FOUND.
  EFI_STATUS Offer(PacketBuffer& Datagram);
  EFI_STATUS DeliverPendingPackets();

  // Once a second.
  void AgeReceivedPackets();
  void AgePendingTransmits();

  // It has both or neither.
  Shared<LinkInterface> Interface;
  Shared<RoutingTable> RouteTable;

 private:
  friend PendingTransmit;

  EFI_STATUS Ip4GetModeData(EFI_IP4_MODE_DATA* Mode, EFI_MANAGED_NETWORK_CONFIG_DATA* MnpConfig,
                            EFI_SIMPLE_NETWORK_MODE* SnpMode);
  EFI_STATUS Ip4Configure(const EFI_IP4_CONFIG_DATA* Config);
  EFI_STATUS Ip4ManageGroups(BOOLEAN Join, const EFI_IPv4_ADDRESS* Group);
  EFI_STATUS Ip4Routes(BOOLEAN Delete, const EFI_IPv4_ADDRESS* Subnet, const EFI_IPv4_ADDRESS* Mask,
                       const EFI_IPv4_ADDRESS* Gateway);
  EFI_STATUS Ip4Transmit(Token* Request);
  EFI_STATUS Ip4Receive(Token* Request);
  EFI_STATUS Ip4CancelToken(Token* Request);
  EFI_STATUS Ip4Poll();

  EFI_STATUS CheckMapped() const;
  EFI_STATUS Reconfigure(const EFI_IP4_CONFIG_DATA& Config);
  EFI_STATUS TakeAddress(const EFI_IP4_CONFIG_DATA& Config);
  void DropAddress();
  EFI_STATUS TearDownIp4Child();

  const EFI_IPv4_ADDRESS* FindGroup(UINT32 Address) const;
  EFI_STATUS UpdateGroupMembership(bool Join, const EFI_IPv4_ADDRESS* Group);

  EFI_STATUS CheckOverride(const EFI_IP4_OVERRIDE_DATA& Override) const;
  EFI_STATUS CheckTransmitData(const EFI_IP4_TRANSMIT_DATA& Data) const;
  EFI_STATUS TransmitRaw(Token& Request);
  EFI_STATUS TransmitFormatted(Token& Request);
  EFI_STATUS Submit(Token& Request, std::span<const DataBlock> Payload, OutboundDatagram Datagram);

  bool AcceptsProtocol(PacketBuffer& Datagram) const;
  bool Accepts(PacketBuffer& Datagram) const;

  EFI_STATUS CancelChildTokens(const Token* Request);

  // Two tokens with one event could not be told apart when it is signalled.
  static bool MatchQueuedToken(const auto& Tokens, const Token& Request) {
    for (const auto& Queued : Tokens) {
      if (Queued.Key == &Request || Queued.Key->Event == Request.Event)
        return true;
    }
    return false;
  }

  // In whole seconds, as the service ticks.
  static UINT32 LifeFor(UINT32 TimeoutMicroseconds) {
    return (Microseconds(TimeoutMicroseconds) + Seconds(1) - 1) / Seconds(1);
  }

  Ip4ServiceContext& mService;
  bool mIsConfigured = false;
  EFI_IP4_CONFIG_DATA mConfigData{};
  OpenedProtocol<EFI_ARP_PROTOCOL> mArpTie;
  KeyValueMap<Token*> mRxTokens;
  KeyValueMap<Token*, PendingTransmit*> mTxTokens;
  PacketList mReceived;  // Waiting for a receive token.
  Vector<EFI_IPv4_ADDRESS> mGroups;
  Vector<EFI_IP4_ROUTE_TABLE> mEfiRouteTable;  // What GetModeData last pointed its caller at.
};

// For the image's unload: takes back the datagrams that their receivers never recycled.
void ReclaimDeliveries();

// Records of datagrams handed out are kept for reuse while a service lasts; the last one to go takes them back.
void OpenDeliveries();
void CloseDeliveries();
