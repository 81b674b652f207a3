// connect, disconnect, reconnect and unload: starting drivers on controllers, stopping them, and removing them.
#pragma once

#include "shell/commands/driver1/Driver1.h"

CommandFunction CmdConnect, CmdDisconnect, CmdReconnect, CmdUnload;

struct ConnectMessages : StringTable {
  static constexpr char kConnectPage[] = {
#embed "Connect.man"
  };
  static constexpr char kDisconnectPage[] = {
#embed "Disconnect.man"
  };
  static constexpr char kReconnectPage[] = {
#embed "Reconnect.man"
  };
  static constexpr char kUnloadPage[] = {
#embed "Unload.man"
  };
  EFI_STRING_ID NoneConnected = Add(26, u"%HConnect%N No drivers could be connected.\r\n");
  EFI_STRING_ID ConfirmUnload = Add(82, u"%HUnload%N - Handle [%H%02x%N].  [y/n]?\r\n");
  EFI_STRING_ID DisconnectHelp = AddPage(89, kDisconnectPage);
  EFI_STRING_ID ConnectHelp = AddPage(93, kConnectPage);
  EFI_STRING_ID ReconnectHelp = AddPage(96, kReconnectPage);
  EFI_STRING_ID UnloadHelp = AddPage(97, kUnloadPage);
};
inline constexpr ConnectMessages ConnectText;
