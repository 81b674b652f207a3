// A machine with Netherd on one wire, and a consumer of its IPv4 protocol.
#pragma once

#include <deque>

#include "lib/base/Event.h"
#include "lib/net/Driver.h"
#include "tests/support/MachineTest.h"
#include "tests/support/ip4/Ip4Peer.h"

inline constexpr auto kAddressItem = Ip4Config2DataTypeManualAddress;
inline constexpr auto kGatewayItem = Ip4Config2DataTypeGateway;
inline constexpr auto kDnsItem = Ip4Config2DataTypeDnsServer;

using Numbers = std::vector<UINT32>;

inline Numbers AddressesIn(const void* Data, size_t Size) {
  Numbers Addresses;
  for (const auto& Address : std::span(static_cast<const EFI_IPv4_ADDRESS*>(Data), Size / 4))
    Addresses.push_back(ToHostOrder(Address));
  return Addresses;
}

// A completion token that counts its signals and owns what it sends.
struct TestToken : EFI_IP4_COMPLETION_TOKEN, Pinned {
  TestToken() : EFI_IP4_COMPLETION_TOKEN{} { Event = Signal.Get(); }
  void Count() { ++Signals; }

  // EFI_NOT_READY until it has been signalled.
  EFI_STATUS Outcome() const { return Signals != 0 ? Status : EFI_NOT_READY; }

  TestToken& Carry(UINT32 To, Octets Data, Octets IpOptions = {}) {
    Payload = std::move(Data);
    Options = std::move(IpOptions);
    const UINT32 Size = Payload.size();
    Tx = {ToIpv4Address(To),       nullptr, static_cast<UINT32>(Options.size()), Options.data(), Size, 1,
          {{Size, Payload.data()}}};
    Packet.TxData = &Tx;
    return *this;
  }

  // The data that it received, which is then recycled.
  Octets Consume() {
    Octets Data;
    for (const auto& [Length, Bytes] : std::span(+Packet.RxData->FragmentTable, Packet.RxData->FragmentCount))
      Data.insert(Data.end(), static_cast<UINT8*>(Bytes), static_cast<UINT8*>(Bytes) + Length);
    EXPECT_EQ(Data.size(), Packet.RxData->DataLength);
    gBS->SignalEvent(Packet.RxData->RecycleSignal);
    return Data;
  }

  int Signals = 0;
  const ::Event Signal = *::Event::Create(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, NotifyMember<&TestToken::Count>, this);
  Octets Payload, Options;
  EFI_IP4_TRANSMIT_DATA Tx{};
};

struct Consumer {
  explicit Consumer(EFI_HANDLE Controller)
      : Handle(*CreateChildThroughServiceBinding(Controller, gImageHandle, EFI_IP4_PROTOCOL::ServiceBindingGuid)),
        Ip(*HandleProtocol<EFI_IP4_PROTOCOL>(Handle)) {}

  EFI_STATUS Configure(const EFI_IP4_CONFIG_DATA& Config) { return Ip->Configure(Ip, &Config); }
  EFI_STATUS Transmit(TestToken& Token) { return Ip->Transmit(Ip, &Token); }
  TestToken& NewToken() { return Tokens.emplace_back(); }

  // The refusal, or else how the token stands.
  EFI_STATUS Send(UINT32 To, Octets Data = {1}, Octets Options = {}) {
    TestToken& Token = NewToken().Carry(To, std::move(Data), std::move(Options));
    TRY(Transmit(Token));
    return Token.Outcome();
  }

  TestToken& Listen() {
    TestToken& Token = NewToken();
    EXPECT_SUCCESS(Ip->Receive(Ip, &Token));
    return Token;
  }

  // The data of all datagrams that are waiting.
  std::vector<Octets> Drain() {
    std::vector<Octets> All;
    while (Listen().Signals != 0)
      All.push_back(Tokens.back().Consume());
    EXPECT_SUCCESS(Ip->Cancel(Ip, &Tokens.back()));
    return All;
  }

  EFI_STATUS Route(bool Add, UINT32 Subnet, UINT8 Prefix, UINT32 Gateway) {
    const EFI_IP4_ROUTE_TABLE Row{ToIpv4Address(Subnet), ToIpv4Address(IPV4_MASK_TABLE[Prefix]),
                                  ToIpv4Address(Gateway)};
    return Ip->Routes(Ip, !Add, &Row.SubnetAddress, &Row.SubnetMask, &Row.GatewayAddress);
  }

  EFI_STATUS Group(bool Join, UINT32 Address) {
    const EFI_IPv4_ADDRESS Group = ToIpv4Address(Address);
    return Ip->Groups(Ip, Join, &Group);
  }

  EFI_IP4_MODE_DATA Mode() {
    EFI_IP4_MODE_DATA Data{};
    EXPECT_SUCCESS(Ip->GetModeData(Ip, &Data, nullptr, nullptr));
    return Data;
  }

  const EFI_HANDLE Handle;
  EFI_IP4_PROTOCOL* const Ip;
  std::deque<TestToken> Tokens;
};

inline constexpr EFI_IP4_CONFIG_DATA kUsual{
    .DefaultProtocol = kTestProtocol, .UseDefaultAddress = TRUE, .TimeToLive = 30};

// The interface has no address yet.
class BareNetherd : public MachineTest {
 protected:
  BareNetherd() { PowerUp(); }

  void PowerUp() {
    mWire = &Attach<Wire>();
    AnswerArp(*mWire);
    mImage = StartNetherd(*this);
  }

  EFI_HANDLE Nic() const { return mWire->Handle(); }
  EFI_IP4_CONFIG2_PROTOCOL* Config2(EFI_HANDLE On = nullptr) { return Find<EFI_IP4_CONFIG2_PROTOCOL>(On ? On : Nic()); }
  EFI_STATUS Set(EFI_IP4_CONFIG2_DATA_TYPE Type, const Numbers& Addresses) {
    return SetConfigItem(Nic(), Type, Addresses);
  }

  // Empty when the item is not set.
  Numbers Get(EFI_IP4_CONFIG2_DATA_TYPE Type) {
    UINT8 Data[256];
    UINTN Size = sizeof(Data);
    const EFI_STATUS Status = Config2()->GetData(Config2(), Type, &Size, Data);
    return Status == EFI_NOT_FOUND ? Numbers() : AddressesIn(Data, Size);
  }

  const EFI_IP4_CONFIG2_INTERFACE_INFO& Info(EFI_HANDLE On = nullptr) {
    UINTN Size = sizeof(mInfo);
    EXPECT_SUCCESS(Config2(On)->GetData(Config2(On), Ip4Config2DataTypeInterfaceInfo, &Size, mInfo));
    return mInfo[0];
  }
  UINT32 Address() { return ToHostOrder(Info().StationAddress); }
  Numbers Routes() {
    const auto& Current = Info();
    return AddressesIn(Current.RouteTable, Current.RouteTableSize * sizeof(EFI_IP4_ROUTE_TABLE));
  }

  Consumer& NewConsumer() { return mConsumers.emplace_back(Nic()); }
  Consumer& Open(const EFI_IP4_CONFIG_DATA& Config = kUsual) {
    EXPECT_SUCCESS(NewConsumer().Configure(Config));
    return mConsumers.back();
  }

  void Arrive(const TestDatagram& Datagram) { mWire->Inject(Datagram.ToFrame()); }
  std::vector<TestDatagram> Sent() { return TakeDatagrams(*mWire); }
  TestDatagram SentOne() {
    const std::vector<TestDatagram> All = Sent();
    EXPECT_EQ(All.size(), 1);
    return All.empty() ? TestDatagram() : All[0];
  }

  bool AnswersPing(UINT32 To = kStation, UINT32 From = kNeighbour) {
    Sent();
    Arrive(
        {.Source = From, .Destination = To, .Protocol = 1, .Payload = ControlMessage(8, 0, 0x12340001, Pattern(33))});
    const std::vector<TestDatagram> Replies = Sent();
    return Replies.size() == 1 && Replies[0].Source == To && Replies[0].Destination == From &&
           Replies[0].TimeToLive == 64 && Replies[0].Payload == ControlMessage(0, 0, 0x12340001, Pattern(33));
  }

  Wire* mWire = nullptr;
  EFI_HANDLE mImage = nullptr;

 private:
  std::deque<Consumer> mConsumers;
  EFI_IP4_CONFIG2_INTERFACE_INFO mInfo[4];  // With room for the routes.
};

class Netherd : public BareNetherd {
 protected:
  Netherd() { EXPECT_SUCCESS(Set(kAddressItem, {kStation, kStationMask})); }
};
