// ICMP (RFC 792): echo requests are answered, redirects applied, and the rest passed on to the children.
#pragma once

#include "netherd/Datagram.h"
#include "uefi/protocol/Ip4.h"

class Ip4ServiceContext;

EFI_STATUS HandleIcmp(Ip4ServiceContext& Service, PacketRef Packet);

std::span<const EFI_IP4_ICMP_TYPE> SupportedIcmpTypes();
