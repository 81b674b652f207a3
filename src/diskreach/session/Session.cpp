// A session's life: its defaults, the login that makes its one connection, the teardown, and its serial numbers.
#include "diskreach/session/Exchange.h"
#include "lib/net/Interface.h"

namespace {

constexpr UINT64 kMediaWait = Seconds(20);
constexpr UINT64 kConnectWait = Seconds(16);

Result<Owned<IscsiConnectionState>> CreateConnection(IscsiSessionState& Session) {
  auto Connection = Make<IscsiConnectionState>(Session);
  if (!Connection)
    return Failure(EFI_OUT_OF_RESOURCES);
  auto Timeout = Event::Create(EVT_TIMER);
  if (!Timeout)
    return Failure(EFI_OUT_OF_RESOURCES);
  (*Connection)->Timeout = *std::move(Timeout);
  (*Connection)->Cid = Session.NextCid++;
  return Connection;
}

// An adapter that cannot say whether it has a link is tried all the same.
bool LinkIsDown(EFI_HANDLE Controller) {
  EFI_STATUS MediaState = EFI_SUCCESS;
  const EFI_STATUS Status = PollMediaState(Controller, kMediaWait, MediaState);
  return Status == EFI_TIMEOUT || (!EFI_ERROR(Status) && MediaState != EFI_SUCCESS);
}

EFI_STATUS ConnectAndLogIn(IscsiSessionState& Session, IscsiConnectionState& Connection) {
  TRY(Connection.Timeout.SetTimer(TimerRelative, kConnectWait));
  TRY(Connection.Channel.Connect(Connection.Timeout));
  TRY(NegotiateConnectionLogin(Connection));
  if (Session.Host.PassThruChild != nullptr)
    Connection.PassThruOpen =
        TRY(OpenedProtocol<EFI_TCP4_PROTOCOL>::Open(Connection.Channel.ChildHandle(), Session.Host.Image,
                                                    Session.Host.PassThruChild, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER));
  return EFI_SUCCESS;
}

void CloseConnection(IscsiSessionState& Session, IscsiConnectionState& Connection) {
  Connection.PassThruOpen = {};
  Connection.Channel.ShutTcpConnection();
  Session.Conns.Remove(Connection);
  --Session.ConnectionCount;
}

}  // namespace

EFI_STATUS EstablishSession(IscsiSessionState& Session) {
  if (LinkIsDown(Session.Host.Controller))
    return EFI_NO_MEDIA;
  PlatMemCopy(Session.Isid, Session.Config.Settings.Isid, sizeof(Session.Isid));

  Owned<IscsiConnectionState> New = TRY(CreateConnection(Session));
  TRY(New->Channel.Open(Session.Host.Image, Session.Host.Controller, Session.Config.Settings));
  IscsiConnectionState& Connection = Session.Conns.Append(std::move(New));
  ++Session.ConnectionCount;

  const EFI_STATUS Status = ConnectAndLogIn(Session, Connection);
  if (EFI_ERROR(Status)) {
    CloseConnection(Session, Connection);
    return Status;
  }
  Session.State = SessionState::LoggedIn;
  return EFI_SUCCESS;
}

void TearDownSession(IscsiSessionState& Session) {
  if (Session.State != SessionState::LoggedIn && Session.Conns.empty())
    return;
  while (IscsiConnectionState* const Connection = Session.Conns.First())
    CloseConnection(Session, *Connection);
  Session.State = SessionState::Failed;
}

void HaltSession(IscsiSessionState& Session) {
  if (Session.State != SessionState::LoggedIn)
    return;
  for (IscsiConnectionState& Connection : Session.Conns)
    Connection.Timeout.SetTimer(TimerCancel, 0);
  Session.State = SessionState::Failed;
}

EFI_HANDLE FirstConnectionTcpChild(const IscsiSessionState& Session) {
  const IscsiConnectionState* const Connection = Session.Conns.First();
  return Connection != nullptr ? Connection->Channel.ChildHandle() : nullptr;
}

EFI_STATUS VerifyStatusSequence(UINT32& Expected, UINT32 Received) {
  if (Received == Expected) {
    ++Expected;
    return EFI_SUCCESS;
  }
  return SerialGreater(Received, Expected) ? EFI_PROTOCOL_ERROR : EFI_NOT_READY;
}

void AdvanceCommandWindow(IscsiSessionState& Session, UINT32 MaxCmdSN, UINT32 ExpCmdSN) {
  if (SerialGreater(ExpCmdSN - 1, MaxCmdSN))
    return;
  if (SerialGreater(MaxCmdSN, Session.MaxCmdSN))
    Session.MaxCmdSN = MaxCmdSN;
  if (SerialGreater(ExpCmdSN, Session.ExpCmdSN))
    Session.ExpCmdSN = ExpCmdSN;
}
