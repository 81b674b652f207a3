// ifconfig: lists and sets the IPv4 configuration of network interfaces.
#pragma once

#include "shell/commands/network1/Network1.h"

// Declares the ifconfig entry point and builds the table of texts it prints. The numbers passed to
// Add share one space with the ping and Network1 tables, since kStrings joins all three: 2 to 4
// belong to Network1, 8 to 21 and 51 to ping, and the rest up to 52 are used here. A new text
// needs a number that none of the three tables holds.
CommandFunction CmdIfconfig;

struct IfconfigMessages : StringTable {
  static constexpr char kPage[] = {
#embed "Ifconfig.man"
  };
  EFI_STRING_ID AccessDenied = Add(5, u"%H%s%N: Access denied.\r\n");
  EFI_STRING_ID ParametersConflict = Add(6, u"%H%s%N: Parameters conflict.\r\n");
  EFI_STRING_ID AllocationFailed = Add(7, u"%H%s%N: Memory allocation was not successful.\r\n");
  EFI_STRING_ID Unsupported = Add(22, u"The option '%H%s%N' is unsupported now.\r\n");
  EFI_STRING_ID FlagsLack = Add(23, u"Flags lack. Please type 'ifConfig -?' for help info.\r\n");
  EFI_STRING_ID LackName = Add(24, u"Lack interface name.\r\n");
  EFI_STRING_ID LackOption = Add(25, u"Lack interface config option.\r\n");
  EFI_STRING_ID InvalidName = Add(26, u"Invalid interface name.\r\n");
  EFI_STRING_ID InvalidAddress = Add(27, u"Invalid ipv4 address: '%H%s%N'\r\n");
  EFI_STRING_ID InvalidGateway = Add(28, u"Invalid gateway address: '%H%s%N'\r\n");
  EFI_STRING_ID Duplicate = Add(29, u"Duplicate commands. Bad command %H%s%N is skipped.\r\n");
  EFI_STRING_ID Conflict = Add(30, u"Conflict commands. Bad command %H%s%N is skipped.\r\n");
  EFI_STRING_ID Unknown = Add(31, u"Unknown commands. Bad command %H%s%N is skipped.\r\n");
  EFI_STRING_ID AddressFailed = Add(32, u"Failed to set address.\r\n");
  EFI_STRING_ID RoutesHead = Add(33, u"\r\n%H  Routes (%d entries):\r\n");
  EFI_STRING_ID RouteEntry = Add(34, u"%H    Entry[%d]\r\n");
  // The %N comes after the label, so the label is highlighted only if an earlier %H is still in
  // force. The label is padded on the left to 12 columns: one of 7 characters gets 5 spaces.
  EFI_STRING_ID RouteField = Add(35, u"%12s: %N%d.%d.%d.%d\r\n");
  EFI_STRING_ID NewLine = Add(36, u"\r\n");
  EFI_STRING_ID DnsAddress = Add(37, u"%8d.%d.%d.%d\r\n");
  EFI_STRING_ID Separator = Add(38, u"\r\n-----------------------------------------------------------------\r\n");
  EFI_STRING_ID Colon = Add(39, u":");
  EFI_STRING_ID Name = Add(40, u"\r\n%Hname         : %s%N\r\n");
  EFI_STRING_ID MediaState = Add(41, u"%HMedia State  : %s%N\r\n");
  EFI_STRING_ID PolicyDhcp = Add(42, u"%Hpolicy       : dhcp%N\r\n");
  EFI_STRING_ID PolicyStatic = Add(43, u"%Hpolicy       : static%N\r\n");
  EFI_STRING_ID MacHead = Add(44, u"%Hmac addr     : %N");
  // Prints a single byte, padded to two hexadecimal digits: 5 becomes 05.
  EFI_STRING_ID MacByte = Add(45, u"%02x");
  EFI_STRING_ID AddressHead = Add(46, u"\r\n%Hipv4 address : %N");
  EFI_STRING_ID MaskHead = Add(47, u"\r\n%Hsubnet mask  : %N");
  EFI_STRING_ID GatewayHead = Add(48, u"\r\n%Hdefault gateway: %N");
  EFI_STRING_ID DnsHead = Add(49, u"\r\n%HDNS server   : %N\r\n");
  EFI_STRING_ID Address = Add(50, u"%d.%d.%d.%d\r\n");
  EFI_STRING_ID Help = AddPage(52, kPage);
};
inline constexpr IfconfigMessages IfconfigText;
