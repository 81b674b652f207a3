// Passing datagrams through the platform's IPsec service, if it has or gets one.
#pragma once

#include "netherd/Datagram.h"
#include "uefi/protocol/IpSec.h"

class Ip4ServiceContext;

// At the image's entry and unload.
EFI_STATUS WatchForIpSec();
void StopWatchingForIpSec();

// Packet is the payload alone. The service may change the header and replace the options and the packet. Inbound it
// zeroes the header to say that the payload is now a whole datagram that came through a tunnel.
EFI_STATUS RunIpSecProcessing(Ip4ServiceContext& Service, Ip4Header& Head, PacketRef& Packet, ConstByteSpan& Options,
                              EFI_IPSEC_TRAFFIC_DIR Direction);
