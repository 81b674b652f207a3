// The headers of Ethernet, IPv4, UDP and ICMP as they lie on the wire, at any alignment.
//
// A checksum field is no BigEndian: the sums of Checksum.h come out in the order in which they are stored.
#pragma once

#include "lib/base/Endian.h"

struct EthernetAddress {
  UINT8 Bytes[6];

  static constexpr EthernetAddress From(const EFI_MAC_ADDRESS& Mac) {
    return {Mac.Addr[0], Mac.Addr[1], Mac.Addr[2], Mac.Addr[3], Mac.Addr[4], Mac.Addr[5]};
  }
  constexpr EFI_MAC_ADDRESS ToMac() const { return {Bytes[0], Bytes[1], Bytes[2], Bytes[3], Bytes[4], Bytes[5]}; }
  // True of the broadcast address too.
  constexpr bool IsGroup() const { return (Bytes[0] & 1) != 0; }
  constexpr bool operator==(const EthernetAddress&) const = default;
};

inline constexpr EthernetAddress kEthernetBroadcast{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr UINT8 kHardwareEthernet = 1;  // As ARP, DHCP and IfType number it.
inline constexpr UINT32 kEthernetMaxPayload = 1500;

inline constexpr UINT16 kEtherTypeIp4 = 0x0800;
inline constexpr UINT16 kEtherTypeArp = 0x0806;
inline constexpr UINT16 kEtherTypeVlan = 0x8100;

struct EthernetHeader {
  EthernetAddress Destination;
  EthernetAddress Source;
  BigEndian<UINT16> Type;
};
static_assert(sizeof(EthernetHeader) == 14);

// Follows an Ethernet header of type kEtherTypeVlan (IEEE 802.1Q).
struct VlanTag {
  static constexpr UINT16 kIdMask = 0x0FFF;
  static constexpr UINT16 kPriorityShift = 13;

  BigEndian<UINT16> Control;
  BigEndian<UINT16> Type;
};
static_assert(sizeof(VlanTag) == 4);

inline constexpr UINT8 kIpProtocolIcmp = 1;
inline constexpr UINT8 kIpProtocolIgmp = 2;
inline constexpr UINT8 kIpProtocolTcp = 6;
inline constexpr UINT8 kIpProtocolUdp = 17;

// RFC 791. The same bytes as EFI_IP4_HEADER.
struct [[gnu::packed]] Ip4Header {
  static constexpr UINT8 kVersion = 4;
  static constexpr UINT32 kMaxLength = 60;
  static constexpr UINT16 kDontFragment = 0x4000;
  static constexpr UINT16 kMoreFragments = 0x2000;
  static constexpr UINT16 kOffsetMask = 0x1FFF;
  static constexpr UINT32 kOffsetUnit = 8;

  UINT8 VersionAndLength;
  UINT8 TypeOfService;
  BigEndian<UINT16> TotalLength;
  BigEndian<UINT16> Identification;
  BigEndian<UINT16> Fragment;
  UINT8 TimeToLive;
  UINT8 Protocol;
  UINT16 Checksum;
  BigEndian<UINT32> Source;
  BigEndian<UINT32> Destination;

  // The first byte of a header that takes Length bytes with its options.
  static constexpr UINT8 VersionAndLengthFor(UINT32 Length) { return kVersion << 4 | Length / 4; }
  constexpr UINT8 Version() const { return VersionAndLength >> 4; }
  constexpr UINT32 Length() const { return (VersionAndLength & 0x0F) * 4; }
  constexpr UINT32 FragmentOffset() const { return (Fragment & kOffsetMask) * kOffsetUnit; }
  constexpr bool IsFragment() const { return (Fragment & (kMoreFragments | kOffsetMask)) != 0; }
};
static_assert(sizeof(Ip4Header) == 20);

// What the checksums of UDP and TCP cover beside the segment itself.
struct Ip4PseudoHeader {
  BigEndian<UINT32> Source;
  BigEndian<UINT32> Destination;
  BigEndian<UINT16> Protocol;
  BigEndian<UINT16> Length;
};
static_assert(sizeof(Ip4PseudoHeader) == 12);

// RFC 768.
struct [[gnu::packed]] UdpHeader {
  BigEndian<UINT16> SourcePort;
  BigEndian<UINT16> DestinationPort;
  BigEndian<UINT16> Length;
  UINT16 Checksum;
};
static_assert(sizeof(UdpHeader) == 8);

inline constexpr UINT8 kIcmpEchoReply = 0;
inline constexpr UINT8 kIcmpDestinationUnreachable = 3;
inline constexpr UINT8 kIcmpSourceQuench = 4;
inline constexpr UINT8 kIcmpRedirect = 5;
inline constexpr UINT8 kIcmpEchoRequest = 8;
inline constexpr UINT8 kIcmpTimeExceeded = 11;
inline constexpr UINT8 kIcmpParameterProblem = 12;

// RFC 792.
struct [[gnu::packed]] IcmpHeader {
  UINT8 Type;
  UINT8 Code;
  UINT16 Checksum;
};
static_assert(sizeof(IcmpHeader) == 4);

struct IcmpEchoHeader {
  IcmpHeader Icmp;
  BigEndian<UINT16> Identifier;
  BigEndian<UINT16> Sequence;
};
static_assert(sizeof(IcmpEchoHeader) == 8);

struct IcmpErrorHeader {
  IcmpHeader Icmp;
  BigEndian<UINT32> Gateway;  // In a redirect.
  Ip4Header Quoted;
};
static_assert(sizeof(IcmpErrorHeader) == 28);
