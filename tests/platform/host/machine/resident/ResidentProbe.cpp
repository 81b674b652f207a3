// A driver that holds a block of pool, and can be unloaded unless its load options end in "stay".
#include <string_view>

#include "lib/base/Protocol.h"
#include "lib/base/Services.h"
#include "uefi/protocol/LoadedImage.h"

namespace {

void* mHeld;

}  // namespace

EFI_STATUS ResidentProbeMain(EFI_HANDLE Image, EFI_SYSTEM_TABLE*) {
  const auto* Loaded = TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(Image));
  TRY(gBS->AllocatePool(EfiBootServicesData, 1, &mHeld));
  if (std::u16string_view(static_cast<const CHAR16*>(Loaded->LoadOptions)).ends_with(u"stay"))
    return EFI_SUCCESS;
  return SetUnloadHandler([](EFI_HANDLE) { return gBS->FreePool(mHeld); });
}
