// The handle database's lists as vectors, and the installing of interfaces.
#include "lib/base/Protocol.h"

namespace {

// List(T** Elements, UINTN* Count) is a service that allocates its answer.
template <class T>
Result<Vector<T>> AdoptList(auto List) {
  T* Elements = nullptr;
  UINTN Count = 0;
  TRY(List(&Elements, &Count));
  return Vector<T>::Adopt(Elements, Count);
}

Result<Vector<EFI_HANDLE>> Locate(EFI_LOCATE_SEARCH_TYPE Search, const EFI_GUID* Guid) {
  return AdoptList<EFI_HANDLE>(
      [&](auto Handles, auto Count) { return gBS->LocateHandleBuffer(Search, Guid, nullptr, Count, Handles); });
}

}  // namespace

bool HasProtocol(EFI_HANDLE Handle, const EFI_GUID& Guid) {
  return !EFI_ERROR(gBS->OpenProtocol(Handle, &Guid, nullptr, gImageHandle, nullptr, EFI_OPEN_PROTOCOL_TEST_PROTOCOL));
}

Result<Vector<EFI_HANDLE>> LocateHandles(const EFI_GUID& Guid) { return Locate(ByProtocol, &Guid); }
Result<Vector<EFI_HANDLE>> LocateAllHandles() { return Locate(AllHandles, nullptr); }

Result<Vector<EFI_GUID*>> ProtocolsOnHandle(EFI_HANDLE Handle) {
  return AdoptList<EFI_GUID*>([&](auto Guids, auto Count) { return gBS->ProtocolsPerHandle(Handle, Guids, Count); });
}

Result<Vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY>> OpenersOfProtocol(EFI_HANDLE Handle, const EFI_GUID& Guid) {
  return AdoptList<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY>(
      [&](auto Entries, auto Count) { return gBS->OpenProtocolInformation(Handle, &Guid, Entries, Count); });
}

Result<InstalledProtocol> InstalledProtocol::Install(EFI_HANDLE Handle, const EFI_GUID& Guid, const void* Interface) {
  TRY(gBS->InstallProtocolInterface(&Handle, &Guid, EFI_NATIVE_INTERFACE, Interface));
  InstalledProtocol Installed;
  Installed.mPlace = {Handle, Interface, Guid};
  return Installed;
}

EFI_STATUS InstalledProtocol::Uninstall() {
  if (*this)
    TRY(gBS->UninstallProtocolInterface(mPlace.Handle, &mPlace.Guid, mPlace.Interface));
  mPlace = {};
  return EFI_SUCCESS;
}
