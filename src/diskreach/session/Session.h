// One port's iSCSI session: its records, and what the driver and the pass-thru ask of it. A session has at most
// one connection, over one TCPv4 connection to the configured target.
#pragma once

#include "diskreach/config/Settings.h"
#include "diskreach/session/Connection.h"
#include "lib/base/List.h"
#include "lib/base/Memory.h"
#include "uefi/protocol/ExtScsiPassThru.h"

enum class SessionState : UINT8 { Free = 0, LoggedIn = 1, Failed = 2 };

// Where a session runs: set by the port before the first login, never changed after.
struct IscsiSessionHost {
  EFI_HANDLE Image = nullptr;          // The driver's, as agent of every open.
  EFI_HANDLE Controller = nullptr;     // The network controller, with the TCPv4 service binding.
  EFI_HANDLE PassThruChild = nullptr;  // Opens the connection's TCP4 protocol by child controller.
};

struct IscsiSessionState {
  static constexpr UINT32 kSignature = SIGNATURE_32("ISSN");

  // The secrets are kept for the next login, and no longer than the session.
  ~IscsiSessionState() { WipeBytes(BytesOf(AuthConfig)); }

  const UINT32 Signature = kSignature;
  IscsiSessionHost Host;
  IscsiSessionConfig Config{};
  IscsiChapSettings AuthConfig{};
  CHAR8 InitiatorName[kIscsiNameSize]{};
  UINTN InitiatorNameLength = kIscsiNameSize;

  SessionState State = SessionState::Free;
  UINT8 Isid[6]{};
  UINT16 Tsih = 0;
  UINT32 CmdSN = 0;
  UINT32 ExpCmdSN = 0;
  UINT32 MaxCmdSN = 0;
  UINT32 InitiatorTaskTag = 0;
  UINT16 NextCid = 0;

  List<IscsiConnectionState> Conns;
  UINT32 ConnectionCount = 0;
  LIST_ENTRY Tasks{};  // The commands in flight.

  UINT16 TargetPortalGroupTag = 0;
  UINT32 MaxConnections = 0;
  BOOLEAN InitialR2T = FALSE;
  BOOLEAN ImmediateData = FALSE;
  UINT32 MaxBurstLength = 0;
  UINT32 FirstBurstLength = 0;
  UINT32 DefaultTime2Wait = 0;
  UINT32 DefaultTime2Retain = 0;
  UINT16 MaxOutstandingR2T = 0;
  BOOLEAN DataPDUInOrder = FALSE;
  BOOLEAN DataSequenceInOrder = FALSE;
  UINT8 ErrorRecoveryLevel = 0;
};

// The values of a session before its first login, and again before a re-login; State is left as it is.
inline void SetSessionDefaults(IscsiSessionState& Session) {
  Session.Tsih = 0;
  Session.CmdSN = 1;
  Session.InitiatorTaskTag = 1;
  Session.NextCid = 1;
  Session.TargetPortalGroupTag = 0;
  Session.MaxConnections = 1;
  Session.InitialR2T = FALSE;
  Session.ImmediateData = TRUE;
  Session.MaxBurstLength = 262144;
  Session.FirstBurstLength = 65536;
  Session.DefaultTime2Wait = 2;
  Session.DefaultTime2Retain = 20;
  Session.MaxOutstandingR2T = 1;
  Session.DataPDUInOrder = TRUE;
  Session.DataSequenceInOrder = TRUE;
  Session.ErrorRecoveryLevel = 0;
  PlatListInit(Session.Tasks);
}

// Makes the connection and logs in. EFI_NO_MEDIA when the link stays down for 20 seconds, EFI_TIMEOUT when the TCP
// connection is not made in 16, or the login's own status. EFI_MEDIA_CHANGED when the target redirected the session
// to the address now in Config, which the caller then establishes once more.
EFI_STATUS EstablishSession(IscsiSessionState& Session);

// Aborts a logged-in session, or the connection that a halted one kept, and the session is then failed; does nothing
// to any other.
void TearDownSession(IscsiSessionState& Session);

// Boot services are ending, and nothing may be freed, closed or sent: a logged-in session is failed, so that no
// command goes over it, and its connection stays as it is, its timer stopped, until a teardown takes it away.
void HaltSession(IscsiSessionState& Session);

// The TCPv4 child of the session's first connection, or nullptr.
EFI_HANDLE FirstConnectionTcpChild(const IscsiSessionState& Session);

// Carries one request of the pass-thru to the logical unit Lun (the eight bytes of the device path node). EFI_SUCCESS
// leaves the statuses, lengths and sense data in Request; EFI_BAD_BUFFER_SIZE tells of an overflow, with the real
// lengths in Request. EFI_NOT_READY when the command window is closed or a status came twice, EFI_DEVICE_ERROR when
// the session is not logged in; EFI_PROTOCOL_ERROR, EFI_TIMEOUT and the TCP statuses call for a new login.
EFI_STATUS RunScsiCommand(IscsiSessionState& Session, UINT64 Lun, EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& Request);
