// Where the firmware enters every image.
#include "lib/base/Services.h"

EFI_STATUS IMAGE_ENTRY(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);

extern "C" [[gnu::visibility("default")]] EFI_STATUS ImageStart(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  BindServices(ImageHandle, SystemTable, IMAGE_NAME);
  return IMAGE_ENTRY(ImageHandle, SystemTable);
}
