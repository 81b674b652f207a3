// The driver that offers the HII database, string and configuration routing protocols.
#include "lib/base/Protocol.h"
#include "platform/services/hii/ConfigRouting.h"
#include "platform/services/hii/StringService.h"

namespace {

// The protocols come last, so that they are uninstalled before what they lead to is destroyed.
struct Services {
  Database Lists;
  StringService Strings{Lists};
  InstalledProtocol InstalledDatabase, InstalledStrings, InstalledRouting;
};

Owned<Services> mServices;

// Images take the first instance that they find, and a database is of use only with its own string protocol. So those
// of the firmware underneath, which may know no forms, have to go.
template <class Protocol>
Result<InstalledProtocol> InstallAsOnly(EFI_HANDLE Handle, const std::type_identity_t<Protocol>* Interface) {
  auto Earlier = LocateHandles(Protocol::Guid);
  if (StatusOf(Earlier) != EFI_NOT_FOUND)
    for (const EFI_HANDLE Holder : TRY(std::move(Earlier)))
      TRY(gBS->UninstallProtocolInterface(Holder, &Protocol::Guid, TRY(HandleProtocol<Protocol>(Holder))));
  return InstalledProtocol::Install<Protocol>(Handle, Interface);
}

EFI_STATUS Unload(EFI_HANDLE) {
  mServices = {};
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS HiiServicesEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE*) {
  TRY(SetUnloadHandler(Unload));
  Owned<Services> New = TRY(Make<Services>());
  New->InstalledDatabase = TRY(InstallAsOnly<EFI_HII_DATABASE_PROTOCOL>(ImageHandle, &New->Lists));
  New->InstalledStrings = TRY(InstallAsOnly<EFI_HII_STRING_PROTOCOL>(ImageHandle, &New->Strings));
  New->InstalledRouting = TRY(InstallAsOnly<EFI_HII_CONFIG_ROUTING_PROTOCOL>(ImageHandle, &kConfigRouting));
  mServices = std::move(New);
  return EFI_SUCCESS;
}
