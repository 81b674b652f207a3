// One started network port: the marker that leads to it, its TCPv4 child, the child handle with its pass-thru,
// and its session.
#pragma once

#include "diskreach/PassThru.h"
#include "diskreach/config/Config.h"
#include "lib/base/DevicePath.h"
#include "lib/base/Event.h"
#include "lib/net/Driver.h"
#include "uefi/protocol/Tcp4.h"

class IscsiPortContext : Pinned {
 public:
  static constexpr UINT32 kSignature = SIGNATURE_32("ISDA");
  // Installed on the controller; its interface leads to the port.
  static constexpr EFI_GUID kMarkerGuid = "4579B72D-7EC4-4DD4-8486-083C86B182A7"_guid;

  IscsiPortContext(EFI_HANDLE Image, EFI_HANDLE Controller);

  // The port that the marker on Controller leads to, or nullptr.
  static IscsiPortContext* OnController(EFI_HANDLE Controller);

  // Makes the child with its pass-thru and the TCPv4 child, then marks the controller.
  EFI_STATUS Open();
  // Reads the settings and logs in. A port that is not enabled stays in the form and gives EFI_ABORTED.
  EFI_STATUS Connect();
  // Undoes Open and Connect. When the pass-thru cannot be taken away the port stays whole.
  EFI_STATUS Close();
  // Lets the child go of the TCPv4 children that it was tied to.
  EFI_STATUS ReleaseChild(EFI_HANDLE Child);

  EFI_HANDLE Controller() const { return mController; }
  EFI_HANDLE PassThruChild() const { return mPassThruInstalled.Handle(); }

  const UINT32 Signature = kSignature;
  IscsiSessionState Session;
  IscsiPortIdentity Identity;

 private:
  EFI_STATUS ReadInitiatorName();
  EFI_STATUS PublishChildPath();
  Result<DevicePath> ChildPathFrom(DevicePathView TcpPath) const;
  void AbortOnBootExit();

  const EFI_HANDLE mImage;
  const EFI_HANDLE mController;
  IscsiPortContext* const mSelf = this;  // The marker's interface.
  Event mExitBootServices;
  IscsiPassThru mPassThru{Session};
  InstalledProtocol mPassThruInstalled;
  ChildProtocol<EFI_TCP4_PROTOCOL> mTcpChild;
  InstalledProtocol mMarker;
  DevicePath mChildPath;
  InstalledProtocol mChildPathInstalled;
  OpenedProtocol<EFI_TCP4_PROTOCOL> mTcpForChild;
};
