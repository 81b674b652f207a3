// The target that a DHCP server names in its root path (RFC 4173):
//
//   iscsi:<server>:<protocol>:<port>:<LUN>:<target name>
//
// The server is a dotted IPv4 address; an empty protocol, port or LUN is TCP, 3260 or LUN 0. The target name is the
// rest, colons and all.
#pragma once

#include "diskreach/config/Settings.h"
#include "lib/base/Text.h"
#include "uefi/protocol/Dhcp4.h"

// Sets the target of Config, or changes nothing: EFI_NOT_FOUND for a root path that is not an iSCSI one,
// EFI_PROTOCOL_ERROR for a target name against the rule, EFI_INVALID_PARAMETER for anything else amiss.
EFI_STATUS ReadIscsiRootPath(AsciiView RootPath, IscsiSessionConfig& Config);

// The DHCPv4 callback that takes only an offer whose root path names a target; Context is the IscsiSessionConfig.
EFI_STATUS ScreenDhcpOffer(EFI_DHCP4_PROTOCOL* This, void* Context, EFI_DHCP4_STATE CurrentState,
                           EFI_DHCP4_EVENT Dhcp4Event, const EFI_DHCP4_PACKET* Packet, EFI_DHCP4_PACKET** NewPacket);
