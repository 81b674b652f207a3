// DHCP messages and their options (RFC 2131, RFC 2132), and the UDP datagrams of a client without an address.
#pragma once

#include <optional>

#include "lib/base/Function.h"
#include "lib/base/Vector.h"
#include "lib/net/Headers.h"
#include "uefi/protocol/Dhcp4.h"

enum class DhcpType : UINT8 { Discover = 1, Offer = 2, Request = 3, Ack = 5, Nak = 6 };

enum class DhcpTag : UINT8 {
  Pad = 0,
  SubnetMask = 1,
  Router = 3,
  RequestedAddress = 50,
  LeaseTime = 51,
  Overload = 52,
  MessageType = 53,
  Server = 54,
  End = 255,
};

inline ConstByteSpan BytesOfOption(const EFI_DHCP4_PACKET_OPTION& Option) {
  return {&Option.OpCode, offsetof(EFI_DHCP4_PACKET_OPTION, Data) + Option.Length};
}

// Visits every option but Pad and End, those in overloaded name fields too. A malformed message is
// EFI_INVALID_PARAMETER.
EFI_STATUS ForEachDhcpOption(const EFI_DHCP4_PACKET& Packet, FunctionRef<void(const EFI_DHCP4_PACKET_OPTION&)> Visit);

// A well-formed message, in the shape that the protocol hands out.
class DhcpMessage {
 public:
  // What fits in one frame beside the options that the client adds itself.
  static constexpr UINTN kMaxUserOptions = 1200;

  // Zero leaves out the requested address or the server.
  struct Request {
    DhcpType Type;
    UINT32 Transaction;
    UINT16 Seconds;
    EthernetAddress Client;
    UINT32 Address;
    UINT32 Server;
    ConstByteSpan Options;
  };

  static Result<DhcpMessage> Compose(const Request& Wish);
  // Fails unless the datagram is a sound reply from a server's port to a client's.
  static Result<DhcpMessage> FromDatagram(ConstByteSpan Datagram);
  // As a broadcast from 0.0.0.0.
  Result<Buffer> ToDatagram() const;

  // nullptr for a message that was never given a value.
  const EFI_DHCP4_PACKET* Packet() const { return reinterpret_cast<const EFI_DHCP4_PACKET*>(mBytes.data()); }

  bool Answers(UINT32 Transaction, const EthernetAddress& Client) const;
  DhcpType Type() const;
  UINT32 OfferedAddress() const;
  // The first four bytes of an option, in host order.
  std::optional<UINT32> Number(DhcpTag Tag) const;

 private:
  static Result<DhcpMessage> FromBytes(ConstByteSpan Message);
  ConstByteSpan Value(DhcpTag Tag) const;

  Buffer mBytes;
};
