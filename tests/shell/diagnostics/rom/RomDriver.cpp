// A driver to put in an option ROM. It refuses to start when its name holds "refuse", and can be unloaded.
#include "lib/base/DevicePath.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/LoadedImage.h"

EFI_STATUS RomDriverEntry(EFI_HANDLE Image, EFI_SYSTEM_TABLE*) {
  const auto* Loaded = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Image));
  const Text Name = DevicePathView(Loaded->FilePath).First().FileName();
  if (Name.View().contains(u"refuse"))
    return EFI_UNSUPPORTED;
  return SetUnloadHandler([](EFI_HANDLE) { return EFI_SUCCESS; });
}
