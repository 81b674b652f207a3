// The platform's transport services as one image: TCPv4 on every interface that has IPv4.
#include "lib/net/LayerDriver.h"
#include "platform/services/transport/Tcp.h"

namespace {

EFI_STATUS TransportImageUnload(EFI_HANDLE ImageHandle) { return UnloadNetworkDriver(ImageHandle); }

}  // namespace

EFI_STATUS TransportImageEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  TRY(InstallNetworkDriver(LayerDriver<TcpService>::Binding, ImageHandle));
  const EFI_STATUS Status = SetUnloadHandler(TransportImageUnload);
  if (EFI_ERROR(Status))
    UnloadNetworkDriver(ImageHandle);
  return Status;
}
