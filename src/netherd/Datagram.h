// What the paths in and out share about a datagram. Addresses held in a UINT32 are in host order.
#pragma once

#include "lib/net/Address.h"
#include "lib/net/PacketBuffer.h"

inline constexpr UINT32 kMaxDatagramSize = 65'535;
inline constexpr UINT32 kMaxOptionsLength = Ip4Header::kMaxLength - sizeof(Ip4Header);

// How a destination concerns this host. The order matters: a greater type outranks a lesser one.
enum class CastType : UINT8 { NotForUs, Promiscuous, LocalHost, Multicast, LocalBroadcast, SubnetBroadcast };

constexpr bool IsBroadcast(CastType Type) { return Type >= CastType::LocalBroadcast; }
constexpr bool IsMulticast(UINT32 Address) { return ClassifyIpv4Address(Address) == Ipv4Class::D; }
constexpr bool IsClassDOrE(UINT32 Address) { return ClassifyIpv4Address(Address) >= Ipv4Class::D; }
constexpr bool IsLoopback(UINT32 Address) { return Address >> 24 == 127; }

// 0.0.0.0 without a mask stands for a station that has no address yet.
inline bool IsUsableStationAddress(UINT32 Address, UINT32 Mask) {
  if (Mask == 0)
    return Address == 0;
  return MaskPrefixLength(Mask) != kNotAMask && !IsClassDOrE(Address) && IsIpv4UnicastOnSubnet(Address, Mask);
}

// The receive information of a packet. Its data is the payload alone; Ip points at the header, with the options
// behind it.
struct FragmentSpan {
  CastType Cast;
  UINT32 Start;  // Where the payload lies in the whole datagram.
  UINT32 End;
  UINT32 Footprint;   // The memory that a fragment is charged for while it awaits the others.
  UINT32 Life;        // Seconds left in a child's queue; 0 for no limit.
  EFI_STATUS Status;  // For the receive token.
};

inline FragmentSpan& SpanOf(PacketBuffer& Packet) { return Packet.Scratch<FragmentSpan>(); }

inline ConstByteSpan OptionsOf(const PacketBuffer& Packet) {
  return {reinterpret_cast<const UINT8*>(Packet.Ip + 1), Packet.Ip->Length() - sizeof(Ip4Header)};
}

// Counts one second off a life that has a limit, and tells whether that ended it.
constexpr bool CountDown(UINT32& Life) { return Life != 0 && --Life == 0; }
