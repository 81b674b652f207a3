// The image's view of the firmware's tables.
#include "lib/base/Services.h"

#include "lib/base/Machine.h"
#include "lib/base/Protocol.h"
#include "uefi/protocol/LoadedImage.h"

EFI_HANDLE gImageHandle;
EFI_SYSTEM_TABLE* gST;
EFI_BOOT_SERVICES* gBS;
EFI_RUNTIME_SERVICES* gRT;
const CHAR8* gImageName;

void BindServices(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable, const CHAR8* ImageName) {
  gImageHandle = ImageHandle;
  gST = SystemTable;
  gBS = SystemTable->BootServices;
  gRT = SystemTable->RuntimeServices;
  gImageName = ImageName;
  PlatSerialInit();
}

EFI_STATUS SetUnloadHandler(EFI_STATUS (*Unload)(EFI_HANDLE)) {
  TRY(HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle))->Unload = Unload;
  return EFI_SUCCESS;
}

void RefreshTableHeaderCrc(EFI_TABLE_HEADER& Header) {
  Header.CRC32 = 0;
  UINT32 Crc = 0;
  gBS->CalculateCrc32(&Header, Header.HeaderSize, &Crc);
  Header.CRC32 = Crc;
}

void* PlatConfigTableLookup(const EFI_GUID& TableGuid) {
  for (const auto& [Guid, Table] : std::span(gST->ConfigurationTable, gST->NumberOfTableEntries))
    if (Guid == TableGuid)
      return Table;
  return nullptr;
}
