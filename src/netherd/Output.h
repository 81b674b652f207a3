// The one way out: choosing the interface and the next hop, numbering, fragmenting and putting the header in front.
#pragma once

#include "netherd/LinkInterface.h"

class Ip4ChildContext;
class Ip4ServiceContext;

struct OutboundDatagram {
  PacketRef Packet;  // The payload, with head room for the longest header.
  Ip4Header Head;    // The lengths, the checksum and, unless it is raw, the identification are filled in.
  ConstByteSpan Options;
  UINT32 Gateway;  // 0 leaves the choice to the routes.
  FrameContext Context;
};

void SeedIdentification();

// Child is nullptr for the driver's own datagrams, which need no context, and whose source may be left 0.
EFI_STATUS SendDatagram(Ip4ServiceContext& Service, const Ip4ChildContext* Child, OutboundDatagram Datagram);

// Puts a header with the options for this fragment in front of the packet's data, and points Ip at it.
EFI_STATUS BuildIpv4Header(PacketBuffer& Packet, const Ip4Header& Head, ConstByteSpan Options);
