// A port from Start to Stop.
#include "diskreach/IscsiPort.h"

#include "diskreach/BootFirmwareTable.h"
#include "lib/base/Debug.h"
#include "lib/net/Headers.h"
#include "uefi/BootServices.h"

IscsiPortContext::IscsiPortContext(EFI_HANDLE Image, EFI_HANDLE Controller) : mImage(Image), mController(Controller) {}

IscsiPortContext* IscsiPortContext::OnController(EFI_HANDLE Controller) {
  const auto Marker = HandleProtocol<IscsiPortContext*>(Controller, kMarkerGuid);
  if (!Marker)
    return nullptr;
  IscsiPortContext* const Port = **Marker;
  ASSERT(Port->Signature == kSignature);
  return Port;
}

EFI_STATUS IscsiPortContext::Open() {
  mExitBootServices =
      TRY(Event::Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NotifyMember<&IscsiPortContext::AbortOnBootExit>, this,
                        &EFI_EVENT_GROUP_EXIT_BOOT_SERVICES));
  mPassThruInstalled = TRY(InstalledProtocol::Install<EFI_EXT_SCSI_PASS_THRU_PROTOCOL>(nullptr, &mPassThru));
  SetSessionDefaults(Session);
  Session.Host = {.Image = mImage, .Controller = mController, .PassThruChild = PassThruChild()};
  mTcpChild = TRY(ChildProtocol<EFI_TCP4_PROTOCOL>::Create(mController, mImage));
  mMarker = TRY(InstalledProtocol::Install(mController, kMarkerGuid, &mSelf));
  return EFI_SUCCESS;
}

EFI_STATUS IscsiPortContext::Connect() {
  TRY(RefreshPortList(mController, true));
  TRY(ReadInitiatorName());
  Identity = TRY(ReadPortIdentity(mController));
  Session.Config.Settings = TRY(ReadPortSettings(Identity));
  if (!Session.Config.Settings.Enabled)
    return EFI_ABORTED;
  Session.AuthConfig = TRY(ReadChapSettings(Identity));
  if (Session.Config.Settings.InitiatorByDhcp)
    TRY(ConfigureByDhcp(mImage, mController, Session.Config));
  TRY(LogInToTarget(Session));
  if (Session.State == SessionState::LoggedIn)
    TRY(PublishChildPath());
  return EFI_SUCCESS;
}

EFI_STATUS IscsiPortContext::ReadInitiatorName() {
  UINTN Size = sizeof(Session.InitiatorName);
  TRY(gIscsiInitiatorName.Get(&gIscsiInitiatorName, &Size, Session.InitiatorName));
  Session.InitiatorNameLength = Size;
  return EFI_SUCCESS;
}

// The child is named after the connection: the TCPv4 child's path, whose IPv4 node tells how the initiator got its
// address and, where the node is long enough, its gateway and mask.
EFI_STATUS IscsiPortContext::PublishChildPath() {
  mChildPath = TRY(ChildPathFrom(PlatDevicePathFromHandle(FirstConnectionTcpChild(Session))));
  mChildPathInstalled = TRY(InstalledProtocol::Install<EFI_DEVICE_PATH_PROTOCOL>(PassThruChild(), mChildPath.Raw()));
  auto Tied = OpenedProtocol<EFI_TCP4_PROTOCOL>::Open(mTcpChild.Handle(), mImage, PassThruChild(),
                                                      EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER);
  if (!Tied) {
    if (!EFI_ERROR(mChildPathInstalled.Uninstall()))
      mChildPath = {};
    mPassThruInstalled.Uninstall();
    return Tied.error();
  }
  mTcpForChild = *std::move(Tied);
  return EFI_SUCCESS;
}

Result<DevicePath> IscsiPortContext::ChildPathFrom(DevicePathView TcpPath) const {
  const IscsiPortSettings& Settings = Session.Config.Settings;
  const auto Describe = [&Settings](IPv4_DEVICE_PATH& Ipv4, UINTN Size) {
    Ipv4.LocalPort = 0;
    Ipv4.StaticIpAddress = !Settings.InitiatorByDhcp;
    if (Size == sizeof(Ipv4)) {
      Ipv4.GatewayIpAddress = Settings.Gateway;
      Ipv4.SubnetMask = Settings.SubnetMask;
    }
  };
  for (const DevicePathNode Node : TcpPath) {
    if (!Node.Is<IPv4_DEVICE_PATH>())
      continue;
    IPv4_DEVICE_PATH Ipv4;
    const ByteSpan Kept = BytesOf(Ipv4).first(std::min(Node.Bytes().size(), sizeof(Ipv4)));
    PlatMemCopy(Kept.data(), Node.Bytes().data(), Kept.size());
    Describe(Ipv4, Kept.size());
    return DevicePath::Join(
        {TcpPath.BytesBefore(Node), Kept, Node.Bytes().subspan(Kept.size()), TcpPath.After(Node).NodeBytes()});
  }
  if (TcpPath)
    return PlatDevicePathDuplicate(TcpPath);

  // A TCPv4 driver that names no connection: the node says what the settings say of it.
  IPv4_DEVICE_PATH Ipv4{.LocalIpAddress = Settings.InitiatorAddress,
                        .RemoteIpAddress = Settings.TargetAddress,
                        .RemotePort = Settings.TargetPort,
                        .Protocol = kIpProtocolTcp};
  Describe(Ipv4, sizeof(Ipv4));
  return PlatDevicePathAppendNode(PlatDevicePathFromHandle(mController), DevicePathNode(Ipv4));
}

EFI_STATUS IscsiPortContext::ReleaseChild(EFI_HANDLE Child) {
  if (Child != PassThruChild() || !HasProtocol(Child, EFI_EXT_SCSI_PASS_THRU_PROTOCOL::Guid))
    return EFI_DEVICE_ERROR;
  mTcpForChild = {};
  if (const EFI_HANDLE Connection = FirstConnectionTcpChild(Session))
    gBS->CloseProtocol(Connection, &EFI_TCP4_PROTOCOL::Guid, mImage, Child);
  return EFI_SUCCESS;
}

// The pass-thru goes first: a driver that will not let go of it leaves the port as it was, to be stopped again.
EFI_STATUS IscsiPortContext::Close() {
  if (PassThruChild() != nullptr)
    ReleaseChild(PassThruChild());
  TRY(mChildPathInstalled.Uninstall());
  mChildPath = {};
  TRY(mPassThruInstalled.Uninstall());
  mTcpChild = {};
  RefreshPortList(mController, false);
  TRY(mMarker.Uninstall());
  InstallBootFirmwareTable();
  TearDownSession(Session);
  mExitBootServices = {};
  return EFI_SUCCESS;
}

// While boot services end nothing may be freed or sent, so the session is only halted: no command goes over it, and
// the records stay whole for Stop, which a firmware that keeps its boot services may still call.
void IscsiPortContext::AbortOnBootExit() { HaltSession(Session); }
