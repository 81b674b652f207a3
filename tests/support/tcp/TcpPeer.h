// A consumer of the TCPv4 protocol and the segments of the other end, for the tests of TCP and its fuzz target.
#pragma once

#include <deque>

#include "lib/base/Event.h"
#include "lib/net/Driver.h"
#include "tests/support/MachineTest.h"
#include "tests/support/ip4/Ip4Peer.h"
#include "uefi/protocol/Tcp4.h"

// A token whose event counts its signals.
template <class Token>
struct Counted : Token, Pinned {
  Counted() : Token{} { this->CompletionToken.Event = Signal.Get(); }
  void Count() { ++Signals; }
  bool IsDone() const { return Signals != 0; }

  int Signals = 0;
  const ::Event Signal = *::Event::Create(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, NotifyMember<&Counted::Count>, this);
};

struct Endpoint {
  UINT32 Station;
  UINT32 Remote;
  UINT16 RemotePort;
  UINT16 StationPort = 0;
};

// One child of the TCPv4 service binding, driven as a driver above it would drive it.
class TcpUser {
 public:
  TcpUser(TestMachine& Machine, EFI_HANDLE Controller);

  EFI_STATUS Configure(const Endpoint& Ends, EFI_TCP4_OPTION Option = kOption);
  // Starts the connect; Wait waits for its end.
  EFI_STATUS Connect();
  EFI_STATUS StartConnect();
  EFI_STATUS Wait(Counted<EFI_TCP4_CONNECTION_TOKEN>& Token, std::chrono::seconds Limit = 60s);

  // Sends in pieces of Piece bytes, each once the one before is taken.
  EFI_STATUS Send(const Octets& Data, size_t Piece = 16384);
  // Receives until Count bytes have come or a receive fails; that status goes to Status.
  Octets Receive(size_t Count, EFI_STATUS& Status);
  EFI_STATUS Close(bool Abort);

  EFI_TCP4_CONNECTION_STATE State();

  static constexpr EFI_TCP4_OPTION kOption{.ReceiveBufferSize = 0x200000,
                                           .SendBufferSize = 0x200000,
                                           .DataRetries = 6,
                                           .KeepAliveProbes = 4,
                                           .EnableWindowScaling = TRUE};

  // To be pumped while the machine waits for a token.
  std::function<void()> Pump = [] {};
  const EFI_HANDLE Handle;
  EFI_TCP4_PROTOCOL* const Tcp;

 private:
  bool RunUntil(const std::function<bool()>& Done, std::chrono::seconds Limit = 60s);

  TestMachine& mMachine;
  Counted<EFI_TCP4_CONNECTION_TOKEN> mConnect;
};

// The segments of the other end, laid out and summed by the test itself.
struct TestSegment {
  static constexpr UINT8 kFin = 1, kSyn = 2, kRst = 4, kPsh = 8, kAck = 16;

  UINT16 SourcePort = 3260;
  UINT16 DestinationPort = 0;
  UINT32 Sequence = 0;
  UINT32 Acknowledgement = 0;
  UINT8 Flags = kAck;
  UINT16 Window = 65535;
  Octets Options;
  Octets Payload;
  bool SpoilChecksum = false;

  // As the payload of a datagram from Source to Destination.
  Octets ToBytes(UINT32 Source, UINT32 Destination) const;
  // Throws if the checksum or a length is wrong.
  static TestSegment FromDatagram(const TestDatagram& Datagram);
};

// Starts the drivers that TCP stands on, then TCP, and connects all.
void StartTransport(TestMachine& Machine);
