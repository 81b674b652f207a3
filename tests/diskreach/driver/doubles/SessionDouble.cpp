// A session that logs in without a target: each login makes a TCPv4 child, configured as a connection to the
// target would be, so that the driver finds a real path and real opens; each command is answered by the script.
#include "diskreach/session/Session.h"
#include "lib/base/Protocol.h"
#include "lib/net/Driver.h"
#include "tests/diskreach/driver/doubles/IscsiDoubles.h"
#include "uefi/protocol/Tcp4.h"

IscsiDoubleScript& Script();

namespace {

struct Connection {
  const IscsiSessionState* Session = nullptr;
  ChildProtocol<EFI_TCP4_PROTOCOL> Tcp;
  OpenedProtocol<EFI_TCP4_PROTOCOL> ForPassThru;
};

Connection mConnections[4];

// The connection of a session, or with nullptr a free place for one.
Connection* ConnectionOf(const IscsiSessionState* Session) {
  for (Connection& Candidate : mConnections)
    if (Candidate.Session == Session)
      return &Candidate;
  return nullptr;
}

EFI_STATUS Connect(IscsiSessionState& Session, Connection& Slot) {
  const IscsiPortSettings& Settings = Session.Config.Settings;
  auto Tcp = TRY(ChildProtocol<EFI_TCP4_PROTOCOL>::Create(Session.Host.Controller, Session.Host.Image));
  EFI_TCP4_OPTION Option{.ReceiveBufferSize = 0x200000, .SendBufferSize = 0x200000};
  const EFI_TCP4_CONFIG_DATA Config{.TypeOfService = 8,
                                    .TimeToLive = 255,
                                    .AccessPoint = {.StationAddress = Settings.InitiatorAddress,
                                                    .SubnetMask = Settings.SubnetMask,
                                                    .RemoteAddress = Settings.TargetAddress,
                                                    .RemotePort = Settings.TargetPort,
                                                    .ActiveFlag = TRUE},
                                    .ControlOption = &Option};
  TRY(Tcp->Configure(Tcp.Get(), &Config));
  auto ForPassThru = OpenedProtocol<EFI_TCP4_PROTOCOL>::Open(
      Tcp.Handle(), Session.Host.Image, Session.Host.PassThruChild, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER);
  if (!ForPassThru) {
    Tcp->Configure(Tcp.Get(), nullptr);
    return ForPassThru.error();
  }
  Slot = {&Session, std::move(Tcp), *std::move(ForPassThru)};
  return EFI_SUCCESS;
}

}  // namespace

// The session's records are the real ones; this double never makes a connection, but the session names its parts.
IscsiTcpChannel::~IscsiTcpChannel() = default;

EFI_STATUS EstablishSession(IscsiSessionState& Session) {
  IscsiDoubleScript& Told = Script();
  ++Told.Logins;
  if (Told.Redirections != 0) {
    --Told.Redirections;
    return EFI_MEDIA_CHANGED;
  }
  TRY(Told.LoginStatus);
  Connection* const Slot = ConnectionOf(nullptr);
  if (Slot == nullptr)
    return EFI_OUT_OF_RESOURCES;
  TRY(Connect(Session, *Slot));
  Session.TargetPortalGroupTag = Told.PortalGroupTag;
  Session.State = SessionState::LoggedIn;
  return EFI_SUCCESS;
}

void TearDownSession(IscsiSessionState& Session) {
  if (Session.State != SessionState::LoggedIn && ConnectionOf(&Session) == nullptr)
    return;
  ++Script().Teardowns;
  if (Connection* const Slot = ConnectionOf(&Session)) {
    Slot->ForPassThru = {};
    Slot->Tcp->Configure(Slot->Tcp.Get(), nullptr);
    *Slot = {};
  }
  Session.State = SessionState::Failed;
}

void HaltSession(IscsiSessionState& Session) {
  if (Session.State != SessionState::LoggedIn)
    return;
  ++Script().Halts;
  Session.State = SessionState::Failed;
}

EFI_HANDLE FirstConnectionTcpChild(const IscsiSessionState& Session) {
  const Connection* const Slot = ConnectionOf(&Session);
  return Slot != nullptr ? Slot->Tcp.Handle() : nullptr;
}

// A logical unit that is not there, unless the script makes the command fail.
EFI_STATUS RunScsiCommand(IscsiSessionState& Session, UINT64, EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET& Request) {
  IscsiDoubleScript& Told = Script();
  if (Told.Commands < IscsiDoubleScript::kKept) {
    Told.SeenIn[Told.Commands] = Request.InTransferLength;
    Told.SeenOut[Told.Commands] = Request.OutTransferLength;
    Told.SeenSense[Told.Commands] = Request.SenseDataLength;
  }
  ++Told.Commands;
  if (Session.State != SessionState::LoggedIn)
    return EFI_DEVICE_ERROR;
  if (Told.FailingCommands != 0) {
    --Told.FailingCommands;
    Request.InTransferLength += 4096;
    Request.OutTransferLength += 4096;
    return Told.CommandFailure;
  }
  constexpr UINT8 kInquiry = 0x12, kNoDevice = 0x7F;
  if (static_cast<const UINT8*>(Request.Cdb)[0] == kInquiry && Request.InTransferLength != 0) {
    static_cast<UINT8*>(Request.InDataBuffer)[0] = kNoDevice;
    Request.InTransferLength = 1;
  }
  Request.HostAdapterStatus = 0;
  Request.TargetStatus = 0;
  Request.SenseDataLength = 0;
  return EFI_SUCCESS;
}
