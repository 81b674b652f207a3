// The driver with doubles in place of its session and its settings. A test installs a script, which tells the
// doubles how to answer and keeps what they were asked.
#pragma once

#include "uefi/Types.h"

struct IscsiDoubleScript {
  static constexpr EFI_GUID Guid = "C0E1A2B3-5D4F-4A6B-9C8D-7E6F5A4B3C2D"_guid;
  static constexpr UINTN kKept = 4;

  // Logins: so many answer that the target sent the session elsewhere, then the others answer LoginStatus.
  UINT32 Redirections = 0;
  EFI_STATUS LoginStatus = EFI_SUCCESS;
  UINT16 PortalGroupTag = 1;

  // Commands: so many fail with CommandFailure, after they have grown the lengths as an overflow would.
  UINT32 FailingCommands = 0;
  EFI_STATUS CommandFailure = EFI_PROTOCOL_ERROR;

  // What DHCP hands out.
  EFI_STATUS DhcpStatus = EFI_SUCCESS;
  EFI_IPv4_ADDRESS DhcpAddress{}, DhcpMask{}, DhcpGateway{}, DhcpDns[2]{}, DhcpServer{};

  // What the doubles saw.
  UINT32 Logins = 0, Teardowns = 0, Halts = 0, Commands = 0, DhcpRuns = 0;
  UINT32 SeenIn[kKept]{}, SeenOut[kKept]{};
  UINT8 SeenSense[kKept]{};
  UINT32 FormPorts = 0;
  BOOLEAN FormPublished = FALSE;
};

// The name that the doubles give the initiator.
inline constexpr char kDoubleInitiatorName[] = "iqn.2026-12.com.brimwick:tester";
