// The platform's ACPI: root tables for the operating system, and the protocol through which drivers add to them.
#include "lib/base/Protocol.h"
#include "platform/services/acpi/RootTables.h"

namespace {

struct Services {
  Owned<RootTables> Roots;
  InstalledProtocol Installed;
} mServices;

EFI_STATUS Unload(EFI_HANDLE) {
  const Services Gone = std::move(mServices);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS AcpiTablesEntry(EFI_HANDLE Image, EFI_SYSTEM_TABLE*) {
  if (LocateProtocol<EFI_ACPI_TABLE_PROTOCOL>())
    return EFI_ALREADY_STARTED;
  TRY(SetUnloadHandler(Unload));
  Services Started{.Roots = TRY(Make<RootTables>())};
  TRY(Started.Roots->Publish());
  Started.Installed = TRY(InstalledProtocol::Install<EFI_ACPI_TABLE_PROTOCOL>(Image, Started.Roots.Get()));
  mServices = std::move(Started);
  return EFI_SUCCESS;
}
